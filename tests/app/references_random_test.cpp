// SPDX-FileCopyrightText: 2026 The Pemvora developers <maintainers@pemvora.invalid>
// SPDX-License-Identifier: GPL-3.0-or-later
// Reference rows deleted and added in random order, with cheques stored in
// between and the program started again now and then: every stored cheque
// keeps exactly the bank, purpose and payee it was written with, a row that a
// cheque uses is never deleted, and no id is given twice. A plain in-memory
// model says what must hold.

#include "app/data/chequelist.h"
#include "app/data/tdata.h"
#include "datafixture.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>
#include <random>

using namespace pemvora;
using namespace pemvora::data;
using namespace pemvora::data::testing;

namespace {

struct Kind {
    Reference reference;
    const char* table;
    const char* idColumn;
    const char* nameColumn;
    const char* chequeColumn;
};

const std::array<Kind, 3> kKinds = {{
    {Reference::Bank, "bank", "bank_dh", "bank_name", "yh_h"},
    {Reference::Purpose, "yt", "ytdh", "ytmc", "yt_h"},
    {Reference::Payee, "skdw", "dw_dh", "skdw", "dw_h"},
}};

// What the file must hold.
struct Model {
    std::array<std::map<int, std::string>, 3> rows;   // id -> name, per kind
    std::array<int, 3> largestIdEverHeld{};
    struct Cheque { std::string number; std::array<std::string, 3> names; std::array<int, 3> ids; };
    std::vector<Cheque> cheques;

    int chequesUsing(std::size_t kind, int id) const
    {
        int n = 0;
        for (const Cheque& c : cheques) n += c.ids[kind] == id;
        return n;
    }
};

// The program as it runs: the data module and the list windows' cursors.
struct Program {
    std::unique_ptr<TData> data;
    std::array<std::unique_ptr<Dataset>, 3> cursors;

    explicit Program(const std::string& path) : data(std::make_unique<TData>(path))
    {
        for (std::size_t k = 0; k < kKinds.size(); ++k) {
            cursors[k] = std::make_unique<Dataset>(data->ADO1, kKinds[k].table);
            cursors[k]->setSql({std::string("select * from ") + kKinds[k].table});
            cursors[k]->open();
        }
    }
};

} // namespace

TEST(ReferencesInRandomOrder, EveryChequeKeepsItsBankPurposeAndPayee)
{
    TempDir dir;
    const std::string path = makeDatabase(dir);
    std::mt19937 random(27);
    const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };

    Model model;
    auto program = std::make_unique<Program>(path);
    int names = 0;
    int refusals = 0;
    int deletions = 0;

    const auto checkCheques = [&](int step) {
        SCOPED_TRACE("step " + std::to_string(step));
        program->data->rereadLists();
        const std::vector<ChequeLine> lines = listCheques(*program->data);
        ASSERT_EQ(lines.size(), model.cheques.size());
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].number, model.cheques[i].number);
            EXPECT_EQ(lines[i].bank, model.cheques[i].names[0]) << lines[i].number;
            EXPECT_EQ(lines[i].purpose, model.cheques[i].names[1]) << lines[i].number;
            EXPECT_EQ(lines[i].payee, model.cheques[i].names[2]) << lines[i].number;
        }
    };

    for (int step = 0; step < 400; ++step) {
        const std::size_t k = pick(kKinds.size());
        const Kind& kind = kKinds[k];
        Dataset& cursor = *program->cursors[k];
        const unsigned action = random() % 100;
        if (action < 40) {
            // A new row through the list window's numbering.
            const std::string name = std::string(kind.table) + "-" + std::to_string(++names);
            switch (kind.reference) {
            case Reference::Bank: program->data->startBankRow(cursor); break;
            case Reference::Purpose: program->data->startPurposeRow(cursor); break;
            case Reference::Payee: program->data->startPayeeRow(cursor); break;
            }
            const int id = cursor.integer(kind.idColumn);
            ASSERT_EQ(id, model.largestIdEverHeld[k] + 1) << "step " << step << " " << kind.table;
            cursor.setValue(kind.nameColumn, Value(name));
            cursor.post();
            model.rows[k][id] = name;
            model.largestIdEverHeld[k] = id;
        } else if (action < 75) {
            // Delete a row chosen at random.
            if (cursor.isEmpty()) continue;
            cursor.setRecNo(static_cast<int>(pick(static_cast<std::size_t>(cursor.recordCount()))) + 1);
            const int id = cursor.integer(kind.idColumn);
            const int users = model.chequesUsing(k, id);
            const auto refusal = program->data->deleteReferenceRow(kind.reference, cursor);
            if (users > 0) {
                ASSERT_TRUE(refusal.has_value()) << "step " << step << " " << kind.table << " " << id;
                EXPECT_NE(refusal->find("已被" + std::to_string(users) + "张支票使用"), std::string::npos) << *refusal;
                ++refusals;
            } else {
                ASSERT_EQ(refusal, std::nullopt) << "step " << step;
                model.rows[k].erase(id);
                ++deletions;
            }
        } else if (action < 95) {
            // A cheque for rows that exist now.
            if (model.rows[0].empty() || model.rows[1].empty() || model.rows[2].empty()) continue;
            Model::Cheque cheque;
            cheque.number = std::to_string(10000000 + step);
            for (std::size_t r = 0; r < 3; ++r) {
                auto row = model.rows[r].begin();
                std::advance(row, static_cast<long>(pick(model.rows[r].size())));
                cheque.ids[r] = row->first;
                cheque.names[r] = row->second;
            }
            Dataset& zpje = program->data->ZPJE;
            zpje.append();
            zpje.setValue("zphm", Value(cheque.number));
            zpje.setValue("ZPJE", Value(100.0 + step));
            for (std::size_t r = 0; r < 3; ++r) zpje.setValue(kKinds[r].chequeColumn, Value(cheque.ids[r]));
            zpje.post();
            model.cheques.push_back(cheque);
        } else if (action < 98) {
            checkCheques(step);
        } else {
            // The program is started again: only the file remains.
            program.reset();
            program = std::make_unique<Program>(path);
        }
    }
    checkCheques(400);
    program.reset();
    program = std::make_unique<Program>(path);
    checkCheques(401);
    // The run went through both outcomes many times.
    EXPECT_GT(refusals, 20);
    EXPECT_GT(deletions, 20);
    EXPECT_GT(model.cheques.size(), 50u);
}
