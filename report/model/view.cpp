// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
#include "report/model/view.h"

#include "platform/text/gbk.h"
#include "platform/value/locale.h"
#include "report/model/engine_context.h"

#include <fmt/format.h>

#include <stdexcept>

namespace pemvora::report {

std::uint32_t defaultDisplayFormat()
{
    // The low byte is the locale's decimal separator and 0x200 puts 2 in the next byte; a '.'
    // (0x2E) gives 0x22E. The unsigned char cast keeps a separator with its high bit set from
    // sign-extending into the upper bytes.
    return static_cast<unsigned char>(defaultLocale().decimalSeparator) + 0x200u;
}

bool regionContains(const HitRegion& region, Point p)
{
    for (const Rect& r : region)
        if (r.contains(p)) return true;
    return false;
}

// Each new view takes the engine's current counter value and advances it for the next one.
TfrView::TfrView() : Id(engine().NextId++), DisplayFormat(defaultDisplayFormat()) {}

TfrView::~TfrView()
{
    EngineContext& e = engine();
    // The engine keeps plain pointers to views, so a dying view drops itself from CurrentView and
    // from every place in NotifyList.
    if (e.CurrentView == this) e.CurrentView = nullptr;
    std::erase(e.NotifyList, this);
}

void TfrView::NotifyView(TfrView&) {}

void TfrView::AfterReportLoaded() {}

void TfrView::PlaceAt(int left, int top, int width, int height)
{
    Left = left;
    Top = top;
    Width = width;
    Height = height;
}

// ---------------------------------------------------------------- properties

void TfrView::RegisterProperties()
{
    ClearProperties();
    AddProperty("Name", prop::Text | prop::SingleSelection);
    AddProperty("Left", prop::Length);
    AddProperty("Top", prop::Length);
    AddProperty("Width", prop::Length);
    AddProperty("Height", prop::Length);
    AddProperty("Flags", 0);
    // Kinds that override RegistersFrameProperties to false get none of the frame, fill, Tag and
    // BandAlign entries.
    if (RegistersFrameProperties()) {
        AddProperty("FrameTyp", prop::Integer);
        AddProperty("FrameWidth", prop::Length | prop::Float);
        AddProperty("FrameColor", prop::Color);
        AddEnumProperty("FrameStyle", "psSolid;psDash;psDot;psDashDot;psDashDotDot;psDouble", 5);
        AddProperty("FillColor", prop::Color);
        AddProperty("Tag", prop::HasEditor | prop::SingleSelection, PropertyEditor::Tag, this);
        AddEnumProperty("BandAlign", "baNone;baLeft;baRight;baCenter;baWidth;baBottom;baTop;baRest", 7);
    }
    AddProperty("Visible", prop::Boolean);
    AddProperty("Memo", prop::HasEditor | prop::SingleSelection, PropertyEditor::Memo, this);
    AddProperty("Memo.Count", 0);
    AddProperty("Restrictions", prop::HasEditor, PropertyEditor::Restrictions, this);
}

void TfrView::SetProperty(std::string_view name, const Value& value)
{
    // Names match ignoring case; a name no branch knows leaves the object unchanged. Memo.Count
    // has no branch, so it can be read but not set.
    const std::string n = upperName(name);
    if (n == "NAME") Name = value.toText();
    else if (n == "LEFT") Left = toInt32Value(value);
    else if (n == "TOP") Top = toInt32Value(value);
    else if (n == "WIDTH") Width = toInt32Value(value);
    else if (n == "HEIGHT") Height = toInt32Value(value);
    else if (n == "FLAGS") Flags = toWord(value);
    else if (n == "FRAMETYP") FrameTyp = toWord(value);
    else if (n == "FRAMEWIDTH") FrameWidth = static_cast<float>(value.toNumber());
    else if (n == "FRAMECOLOR") FrameColor = toColor(value);
    else if (n == "FRAMESTYLE") FrameStyle = toWord(value);
    else if (n == "FILLCOLOR") FillColor = toColor(value);
    else if (n == "TAG") Tag = value.toText();
    else if (n == "BANDALIGN") BandAlign = toByte(value);
    else if (n == "VISIBLE") Visible = value.toBoolean();
    else if (n == "MEMO") Memo = splitLines(value.toText());
    else if (n == "GAPX") GapX = toInt32Value(value);
    else if (n == "GAPY") GapY = toInt32Value(value);
    else if (n == "STRETCHED") {
        // Touches only bit 0x01; every other flag bit keeps its value.
        if (value.toBoolean()) Flags |= flag::Stretched;
        else Flags &= static_cast<std::uint16_t>(~flag::Stretched);
    } else if (n == "DATAFIELD") Memo = splitLines(value.toText());
}

Value TfrView::GetProperty(std::string_view name)
{
    const std::string n = upperName(name);
    if (n == "NAME") return Name;
    if (n == "LEFT") return Left;
    if (n == "TOP") return Top;
    if (n == "WIDTH") return Width;
    if (n == "HEIGHT") return Height;
    if (n == "FLAGS") return int(Flags);
    if (n == "FRAMETYP") return int(FrameTyp);
    if (n == "FRAMEWIDTH") return double(FrameWidth);
    if (n == "FRAMECOLOR") return colorValue(FrameColor);
    if (n == "FRAMESTYLE") return int(FrameStyle);
    if (n == "FILLCOLOR") return colorValue(FillColor);
    if (n == "TAG") return Tag;
    if (n == "BANDALIGN") return int(BandAlign);
    if (n == "VISIBLE") return Visible;
    // Lines come back joined by CR LF, and setting MEMO splits the text again, so a round trip
    // keeps the lines.
    if (n == "MEMO") return joinLines(Memo);
    if (n == "MEMO.COUNT") return static_cast<long long>(Memo.size());
    if (n == "GAPX") return GapX;
    if (n == "GAPY") return GapY;
    if (n == "STRETCHED") return IsStretched();
    // An empty Memo reads as an empty string, not null.
    if (n == "DATAFIELD") return Memo.empty() ? std::string() : Memo.front();
    // Unknown names read as null.
    return Value::null();
}

// ---------------------------------------------------------------- methods

namespace {

Value evaluate(const Value& expression)
{
    ExpressionEvaluator* evaluator = engine().Evaluator;
    // Without an installed evaluator every list method that evaluates its argument throws
    // NoEvaluator.
    if (!evaluator) throw NoEvaluator();
    return evaluator->Evaluate(expression.toText());
}

std::size_t lineIndex(const StringList& list, const Value& index)
{
    // A list of 3 lines accepts 0, 1 and 2; -1 or 3 throws out_of_range with the index in the
    // message.
    const std::int64_t i = index.toInteger();
    if (i < 0 || static_cast<std::uint64_t>(i) >= list.size())
        throw std::out_of_range(fmt::format("List index out of bounds ({})", i));
    return static_cast<std::size_t>(i);
}

} // namespace

Value TfrView::ListMethod(StringList& list, std::string_view listName, std::string_view upper,
                          const Value& arg1, const Value& arg2, const Value& arg3, bool& handled)
{
    // handled starts true and every path that does not match puts it back to false before
    // returning.
    handled = true;
    if (upper == "SETINDEXPROPERTY") {
        // arg1 names the list (compared ignoring case), arg2 is the line index, arg3 the new text;
        // unlike ADD and DELETE these arguments are used as given, not evaluated.
        if (text::equalsNoCase(arg1.toText(), listName)) list[lineIndex(list, arg2)] = arg3.toText();
        else handled = false;
        return Value::null();
    }
    if (upper == "GETINDEXPROPERTY") {
        if (text::equalsNoCase(arg1.toText(), listName)) return list[lineIndex(list, arg2)];
        handled = false;
        return Value::null();
    }
    // For "MEMO.ADD" with listName "MEMO": 8 > 5, the first 4 characters match and position 4 is
    // '.', so method is "ADD". The prefix compare is exact, so both names must already be upper
    // case.
    if (upper.size() > listName.size() + 1 && upper.substr(0, listName.size()) == listName
        && upper[listName.size()] == '.') {
        const std::string_view method = upper.substr(listName.size() + 1);
        if (method == "ADD") {
            // arg1 is evaluated as an expression and its result's text is appended.
            list.push_back(evaluate(arg1).toText());
            return Value::null();
        }
        if (method == "CLEAR") {
            list.clear();
            return Value::null();
        }
        if (method == "DELETE") {
            // The evaluated index is range-checked first, so an index past the end throws instead
            // of erasing.
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(lineIndex(list, evaluate(arg1))));
            return Value::null();
        }
        if (method == "INDEXOF") {
            const std::string wanted = evaluate(arg1).toText();
            for (std::size_t i = 0; i < list.size(); ++i)
                if (list[i] == wanted) return static_cast<long long>(i);
            // Matching is exact and case-sensitive; the first equal line wins, and -1 means no
            // line matched.
            return -1;
        }
    }
    handled = false;
    return Value::null();
}

Value TfrView::CallMethod(std::string_view name, const Value& arg1, const Value& arg2, const Value& arg3)
{
    bool handled = false;
    // The Memo list methods are tried first; only names they do not handle fall through.
    Value result = ListMethod(Memo, "MEMO", name, arg1, arg2, arg3, handled);
    if (handled) return result;
    // Going through SetProperty rather than writing Visible lets an override react; TfrControl's
    // shows or hides its control this way. Any other name returns null.
    if (name == "HIDE") SetProperty("Visible", false);
    else if (name == "SHOW") SetProperty("Visible", true);
    return Value::null();
}

// ---------------------------------------------------------------- copying

void TfrView::CopyFrom(const TfrView& other)
{
    // Copying onto itself would be a no-op; the early return also skips the ClearProperties below.
    if (&other == this) return;
    Name = other.Name;
    ObjectKind = other.ObjectKind;
    Selected = other.Selected;

    // The common record.
    RecordVersionMajor = 2;
    // The version is reset, not copied: band records are written as minor version 1, every other
    // kind as 0.
    RecordVersionMinor = other.ObjectKind == kind::Band ? 1 : 0;
    Left = other.Left;
    Top = other.Top;
    Width = other.Width;
    Height = other.Height;
    Flags = other.Flags;
    FrameTyp = other.FrameTyp;
    FrameWidth = other.FrameWidth;
    // Carrying the as-read width along lets the copy write the same stored number as its source.
    FrameWidthAsRead = other.FrameWidthAsRead;
    FrameColor = other.FrameColor;
    FrameStyle = other.FrameStyle;
    FillColor = other.FillColor;
    DisplayFormat = other.DisplayFormat;
    DisplayFormatText = other.DisplayFormatText;
    Memo = other.Memo;
    ScriptLines = other.ScriptLines;
    Visible = other.Visible;
    Restrictions = other.Restrictions;
    Tag = other.Tag;
    GapX = other.GapX;
    GapY = other.GapY;
    BandAlign = other.BandAlign;

    // The kind-specific part comes after the common fields, so an override can rely on them.
    CopyRecordFrom(other);
    // The registered set may depend on the copied state (a band's kind).
    ClearProperties();
}

void TfrView::CopyRecordFrom(const TfrView&) {}

// ---------------------------------------------------------------- TfrControl

TfrControl::TfrControl()
{
    // A plug-in kind with a button-face fill and no frame lines.
    ObjectKind = kind::PlugIn;
    FillColor = kBtnFace;
    FrameTyp = 0;
}

void TfrControl::RegisterProperties()
{
    // A smaller set than TfrView's: no Flags, frame, fill, Tag, BandAlign or Memo entries.
    ClearProperties();
    AddProperty("Name", prop::Text | prop::SingleSelection);
    AddProperty("Left", prop::Length);
    AddProperty("Top", prop::Length);
    AddProperty("Width", prop::Length);
    AddProperty("Height", prop::Length);
    AddProperty("Visible", prop::Boolean);
    AddProperty("Restrictions", prop::HasEditor, PropertyEditor::Restrictions, this);
}

void TfrControl::SetProperty(std::string_view name, const Value& value)
{
    // The base stores the value first, so Visible already holds the new state when the control is
    // told; nothing happens while no control is attached.
    TfrView::SetProperty(name, value);
    if (Control && upperName(name) == "VISIBLE") Control->SetVisible(Visible);
}

} // namespace pemvora::report
