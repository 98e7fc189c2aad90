#pragma once

#include <gtest/gtest.h>

#include <string>

// Short test names for value-parameterised cases whose values are long (JSON documents, addresses): the case's
// number and the first words of its printed value ("3_providers_name_P"). Pass as the name generator of
// INSTANTIATE_TEST_SUITE_P, in an executable made with quorlin_tests(... LABELLED_CASES), whose names then
// keep the label instead of the printed value. A failure still prints the whole value.
struct CaseLabel {
    template <class P> std::string operator()(const ::testing::TestParamInfo<P>& info) const {
        return label(info.index, ::testing::PrintToString(info.param));
    }
    static std::string label(size_t index, const std::string& printed);
};
