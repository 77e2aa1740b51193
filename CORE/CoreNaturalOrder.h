#pragma once
// Natural order: numbers inside texts compare by value ("file9" before "file10").
//
// The compare family walks both texts byte by byte: equal bytes move on; where two different
// digits meet, leading zeros are skipped, the longer digit run is the larger number, and equal
// lengths compare digit by digit; any other pair of bytes decides by its difference (bytes as
// signed values). The result is 0 for equal texts, otherwise its sign gives the order.
//
// The order family splits both texts into runs of digits and of other bytes and compares run by
// run; its result is -1, 0 or 1 and it is a strict weak ordering, so it (through the Less
// objects below) is what sorting uses.

#include <string>

int CoreNaturalCompare(const char* aBegin, const char* aEnd, const char* bBegin, const char* bEnd);
int CoreNaturalCompare(const std::string& a, const std::string& b);
int CoreNaturalCompare(const char* a, const char* b);
int CoreNaturalCompareNoCase(const char* aBegin, const char* aEnd, const char* bBegin, const char* bEnd);
int CoreNaturalCompareNoCase(const std::string& a, const std::string& b);
int CoreNaturalCompareNoCase(const char* a, const char* b);

int CoreNaturalOrder(const std::string& a, const std::string& b);
int CoreNaturalOrderNoCase(const std::string& a, const std::string& b);

struct CoreNaturalOrderLess
{
    bool operator()(const std::string& a, const std::string& b) const { return CoreNaturalOrder(a, b) < 0; }
};

struct CoreNaturalOrderNoCaseLess
{
    bool operator()(const std::string& a, const std::string& b) const
    {
        return CoreNaturalOrderNoCase(a, b) < 0;
    }
};
