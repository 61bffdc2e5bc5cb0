// What the differential tests that drive two line tables alike share: random line values
// (Turkish letters in both cases of the dotted and dotless i, empty texts, nulls), writing them,
// reading a field as both sides are compared, and running one step on both sides.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <random>
#include <string>

#include "line_table.h"

// The stems of the codes and names; the last one no unit of the read-path test bears.
inline const char* const kLineStems[] = {"",  "Çelik", "çelik", "Işık", "ışık", "İnce", "i",
                                         "I", "Şeker", "Öz",    "öz",   "Ü",    "ğ"};

struct LineValues {
    bool nullCins;
    std::string cins;
    std::string adi;
    bool nullMiktar;
    double miktar;
    double fiyat;
};

// Codes from the first `stems` stems; one in 41 chances below `numberedBelow` gets a number
// under `numbers` after its stem, so that codes repeat as often as a test wants them to.
inline LineValues RandomLineValues(std::mt19937& rng, int stems, int numberedBelow, int numbers) {
    std::uniform_int_distribution<int> stem(0, stems - 1);
    std::uniform_int_distribution<int> number(0, 40);
    LineValues v;
    v.nullCins = number(rng) < 3;
    v.cins = std::string(kLineStems[stem(rng)]) +
             (number(rng) < numberedBelow ? std::to_string(number(rng) % numbers) : "");
    v.adi = number(rng) < 5 ? "" : "Ürün " + std::string(kLineStems[stem(rng)]) + " " + std::to_string(number(rng));
    v.nullMiktar = number(rng) < 4;
    v.miktar = number(rng) * 0.5;
    v.fiyat = number(rng) * 1.25 - 3;
    return v;
}

inline void WriteLineValues(LineTable& t, const LineValues& v) {
    if (v.nullCins)
        t.cins->Clear();
    else
        t.cins->SetAsString(v.cins);
    t.adi->SetAsString(v.adi);
    if (v.nullMiktar)
        t.miktar->Clear();
    else
        t.miktar->SetAsFloat(v.miktar);
    t.fiyat->SetAsFloat(v.fiyat);
}

inline std::string ValueOf(TField* f) { return f->IsNull() ? "<null>" : f->AsString(); }

// Runs `f` on both sides: they must raise the same error, or none.
template <class Side, class F>
void OnBothSides(Side& a, Side& b, const std::string& what, F&& f) {
    std::string errorA, errorB;
    try {
        f(a);
    } catch (const std::exception& e) {
        errorA = e.what();
    }
    try {
        f(b);
    } catch (const std::exception& e) {
        errorB = e.what();
    }
    ASSERT_EQ(errorA, errorB) << what;
}
