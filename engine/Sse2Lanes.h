#pragma once
// Two double lanes in an SSE2 register: the lane type of the baseline kernel
// and the pair type of the x86 kernels. Same interface as PortableLanes.
//
// In an unnamed namespace: every kernel translation unit gets its own copy,
// compiled for its own instruction set. Shared inline code compiled for AVX2
// could otherwise be the copy the linker keeps for the baseline path.
#include <array>
#include "engine/SseTranspose.h"

#include <emmintrin.h>

namespace {

class Sse2Lanes {
public:
    static constexpr int kWidth = 2;
    using Transpose = SseTranspose;

    Sse2Lanes() : v(_mm_setzero_pd()) {}
    explicit Sse2Lanes(double x) : v(_mm_set1_pd(x)) {}
    static Sse2Lanes of(double l0, double l1) { return Sse2Lanes(_mm_set_pd(l1, l0)); }
    // Lane l from *p[l].
    static Sse2Lanes load(const std::array<float*, 2>& p) {
        return Sse2Lanes(_mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(p[0]), _mm_load_ss(p[1]))));
    }
    // Lane l from p[l]; with lane0, lane 0 from *lane0 instead.
    static Sse2Lanes loadRow(const float* p) { return Sse2Lanes(_mm_cvtps_pd(loadTwo(p))); }
    static Sse2Lanes loadRow(const float* p, const float* lane0) {
        return Sse2Lanes(_mm_cvtps_pd(_mm_move_ss(loadTwo(p), _mm_load_ss(lane0))));
    }
    // Lane l rounded to float into p[l]; with lane0, lane 0 also into *lane0.
    void storeRow(float* p) const {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(_mm_cvtpd_ps(v)));
    }
    void storeRow(float* p, float* lane0) const {
        const __m128 f = _mm_cvtpd_ps(v);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(f));
        _mm_store_ss(lane0, f);
    }
    template <int L>
    double lane() const {
        if constexpr (L == 0)
            return _mm_cvtsd_f64(v);
        else
            return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v));
    }
    // Lane L in both lanes.
    template <int L>
    Sse2Lanes splat() const {
        return Sse2Lanes(_mm_shuffle_pd(v, v, L == 0 ? 0 : 3));
    }
    // The lanes whose bit is set in Mask negated.
    template <unsigned Mask>
    Sse2Lanes negated() const {
        return Sse2Lanes(_mm_xor_pd(v, _mm_set_pd((Mask & 2u) ? -0.0 : 0.0, (Mask & 1u) ? -0.0 : 0.0)));
    }

    friend Sse2Lanes operator+(Sse2Lanes a, Sse2Lanes b) { return Sse2Lanes(_mm_add_pd(a.v, b.v)); }
    friend Sse2Lanes operator-(Sse2Lanes a, Sse2Lanes b) { return Sse2Lanes(_mm_sub_pd(a.v, b.v)); }
    friend Sse2Lanes operator*(Sse2Lanes a, Sse2Lanes b) { return Sse2Lanes(_mm_mul_pd(a.v, b.v)); }
    friend Sse2Lanes stored(Sse2Lanes a) { return Sse2Lanes(_mm_cvtps_pd(_mm_cvtpd_ps(a.v))); }

private:
    explicit Sse2Lanes(__m128d x) : v(x) {}

    static __m128 loadTwo(const float* p) {
        return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
    }

    __m128d v;
};

}  // namespace
