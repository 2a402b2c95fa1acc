#pragma once
// N double lanes in plain C++: the lane type of the portable kernel, and its
// pair type. Same interface as Sse2Lanes and Avx2Lanes.
//
// In an unnamed namespace, like the other lane types: every kernel
// translation unit gets its own copy, compiled for its own instruction set.
//
// The file that builds the portable kernel is compiled without the
// auto-vectorizers: GCC 12 turns these lanes into vector code that leaves
// out the rounding to float in stored() (seen at -O2 and -O3), which the
// equivalence test catches.
#include "engine/Stored.h"

#include <array>

namespace {

template <int N>
class PortableLanes {
public:
    static constexpr int kWidth = N;

    PortableLanes() : d{} {}
    explicit PortableLanes(double x) {
        for (double& l : d)
            l = x;
    }
    template <typename... D>
    static PortableLanes of(D... values) {
        static_assert(sizeof...(D) == N);
        PortableLanes r;
        const double list[N] = {double(values)...};
        for (int l = 0; l < N; ++l)
            r.d[l] = list[l];
        return r;
    }
    // Lane l from *p[l], and back rounded to float.
    static PortableLanes load(const std::array<float*, N>& p) {
        PortableLanes r;
        for (int l = 0; l < N; ++l)
            r.d[l] = *p[l];
        return r;
    }
    void store(const std::array<float*, N>& p) const {
        for (int l = 0; l < N; ++l)
            *p[l] = static_cast<float>(d[l]);
    }
    // Lane l from p[l], and back rounded to float.
    static PortableLanes loadSpan(const float* p) {
        PortableLanes r;
        for (int l = 0; l < N; ++l)
            r.d[l] = p[l];
        return r;
    }
    void storeSpan(float* p) const {
        for (int l = 0; l < N; ++l)
            p[l] = static_cast<float>(d[l]);
    }
    // Lane l from p[l] and back, in double.
    static PortableLanes loadDoubles(const double* p) {
        PortableLanes r;
        for (int l = 0; l < N; ++l)
            r.d[l] = p[l];
        return r;
    }
    void storeDoubles(double* p) const {
        for (int l = 0; l < N; ++l)
            p[l] = d[l];
    }
    // rows[s] lane l from columns[l][s], s = 0..3, and back rounded to float.
    static void loadRows4(const std::array<float*, N>& columns, PortableLanes (&rows)[4]) {
        for (int s = 0; s < 4; ++s)
            for (int l = 0; l < N; ++l)
                rows[s].d[l] = columns[l][s];
    }
    static void storeRows4(const PortableLanes (&rows)[4], const std::array<float*, N>& columns) {
        for (int s = 0; s < 4; ++s)
            for (int l = 0; l < N; ++l)
                columns[l][s] = static_cast<float>(rows[s].d[l]);
    }
    template <int L>
    double lane() const {
        return d[L];
    }

    friend PortableLanes operator+(PortableLanes a, const PortableLanes& b) {
        for (int l = 0; l < N; ++l)
            a.d[l] += b.d[l];
        return a;
    }
    friend PortableLanes operator-(PortableLanes a, const PortableLanes& b) {
        for (int l = 0; l < N; ++l)
            a.d[l] -= b.d[l];
        return a;
    }
    friend PortableLanes operator*(PortableLanes a, const PortableLanes& b) {
        for (int l = 0; l < N; ++l)
            a.d[l] *= b.d[l];
        return a;
    }
    friend PortableLanes stored(PortableLanes a) {
        for (int l = 0; l < N; ++l)
            a.d[l] = stored(a.d[l]);
        return a;
    }

private:
    // A plain array: with std::array, GCC 12 reports false out-of-bounds
    // reads once it has merged the identical lane() of two widths.
    double d[N];
};

}  // namespace
