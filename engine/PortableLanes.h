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
#include "engine/PortableTranspose.h"
#include "engine/Stored.h"

#include <array>

namespace {

template <int N>
class PortableLanes {
public:
    static constexpr int kWidth = N;
    using Transpose = PortableTranspose;

    PortableLanes() : d{} {}
    explicit PortableLanes(double x) { d.fill(x); }
    template <typename... D>
    static PortableLanes of(D... values) {
        static_assert(sizeof...(D) == N);
        PortableLanes r;
        r.d = {double(values)...};
        return r;
    }
    // Lane l from *p[l].
    static PortableLanes load(const std::array<float*, N>& p) {
        PortableLanes r;
        for (int l = 0; l < N; ++l)
            r.d[l] = *p[l];
        return r;
    }
    // Lane l from p[l]; with lane0, lane 0 from *lane0 instead.
    static PortableLanes loadRow(const float* p) {
        PortableLanes r;
        for (int l = 0; l < N; ++l)
            r.d[l] = p[l];
        return r;
    }
    static PortableLanes loadRow(const float* p, const float* lane0) {
        PortableLanes r = loadRow(p);
        r.d[0] = *lane0;
        return r;
    }
    // Lane l rounded to float into p[l]; with lane0, lane 0 also into *lane0.
    void storeRow(float* p) const {
        for (int l = 0; l < N; ++l)
            p[l] = static_cast<float>(d[l]);
    }
    void storeRow(float* p, float* lane0) const {
        storeRow(p);
        *lane0 = p[0];
    }
    template <int L>
    double lane() const {
        return d[L];
    }
    // Lane L in every lane.
    template <int L>
    PortableLanes splat() const {
        return PortableLanes(d[L]);
    }
    // The lanes whose bit is set in Mask negated.
    template <unsigned Mask>
    PortableLanes negated() const {
        PortableLanes r = *this;
        for (int l = 0; l < N; ++l)
            if ((Mask >> l) & 1u)
                r.d[l] = -r.d[l];
        return r;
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
    std::array<double, N> d;
};

}  // namespace
