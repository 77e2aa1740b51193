#pragma once
// What a host hears of the plug-in editor's edits, call by call, in any road's terms (VST 3
// beginEdit / performEdit / endEdit, AAX touch / set value / release), and the shape every road's
// calls must have: each value inside an edit of its own parameter, no edit begun twice, every
// edit ended.

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <vector>

namespace host
{

template <typename Id> struct EditCall
{
    enum Kind
    {
        Begin,
        Perform,
        End,
    };
    Kind kind;
    Id id;
    double value = 0.0;
};

// The values each edited parameter got, in order (none for an edit without one).
template <typename Id>
std::map<Id, std::vector<double>> valuesInsideEdits(const std::vector<EditCall<Id>>& calls)
{
    std::map<Id, std::vector<double>> values;
    std::map<Id, bool> open;
    for (const EditCall<Id>& call : calls)
    {
        std::ostringstream id;
        id << call.id;
        SCOPED_TRACE(id.str());
        switch (call.kind)
        {
        case EditCall<Id>::Begin:
            EXPECT_FALSE(open[call.id]) << "a second begin";
            open[call.id] = true;
            values[call.id];
            break;
        case EditCall<Id>::End:
            EXPECT_TRUE(open[call.id]) << "an end without a begin";
            open[call.id] = false;
            break;
        case EditCall<Id>::Perform:
            EXPECT_TRUE(open[call.id]) << "a value outside its parameter's edit";
            values[call.id].push_back(call.value);
            break;
        }
    }
    for (const auto& [id, isOpen] : open)
        EXPECT_FALSE(isOpen) << "the edit of " << id << " never ended";
    return values;
}

} // namespace host
