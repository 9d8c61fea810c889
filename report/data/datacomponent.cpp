// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/data/datacomponent.h"

#include "platform/text/gbk.h"

#include <algorithm>

namespace pemvora::report {

// Emptied before the watchers are told, so removeWatcher calls made during the notifications find
// nothing to erase and cannot disturb the copy being walked.
DataComponent::~DataComponent()
{
    // A watcher may unregister others while it is told; work on a copy.
    const std::vector<ComponentWatcher*> watchers = watchers_;
    watchers_.clear();
    for (ComponentWatcher* w : watchers) w->componentDestroyed(this);
}

void DataComponent::addWatcher(ComponentWatcher* watcher)
{
    // A watcher already registered is not added again, so each watcher is told at most once when
    // the component is destroyed.
    if (std::find(watchers_.begin(), watchers_.end(), watcher) == watchers_.end()) watchers_.push_back(watcher);
}

void DataComponent::removeWatcher(ComponentWatcher* watcher)
{
    watchers_.erase(std::remove(watchers_.begin(), watchers_.end(), watcher), watchers_.end());
}

ComponentContainer::~ComponentContainer()
{
    // The container does not destroy its components; it only unregisters so that none of them
    // calls back into it after it is gone.
    for (DataComponent* c : components_) c->removeWatcher(this);
}

void ComponentContainer::add(DataComponent* component)
{
    // Null and already-held components are ignored, so each component appears once and has exactly
    // one matching watcher registration.
    if (!component || std::find(components_.begin(), components_.end(), component) != components_.end()) return;
    components_.push_back(component);
    component->addWatcher(this);
}

void ComponentContainer::remove(DataComponent* component)
{
    const auto it = std::find(components_.begin(), components_.end(), component);
    if (it == components_.end()) return;
    components_.erase(it);
    component->removeWatcher(this);
}

DataComponent* ComponentContainer::find(std::string_view name) const
{
    for (DataComponent* c : components_)
        if (text::equalsNoCase(c->Name(), name)) return c;
    return nullptr;
}

void ComponentContainer::componentDestroyed(DataComponent* component)
{
    // Called from the component's destructor; only the pointer is dropped, because the component
    // has already emptied its own watcher list.
    components_.erase(std::remove(components_.begin(), components_.end(), component), components_.end());
}

} // namespace pemvora::report
