#pragma once
// Four double lanes in an AVX register: the lane type of the AVX2 kernel.
// Same interface as PortableLanes. Only plain multiplies and adds: no fused
// multiply-add, so the lanes round exactly as the other kernels do.
//
// In an unnamed namespace, like the other lane types, and included only by
// the translation unit compiled for AVX2.
#include "engine/SseTranspose.h"

#include <array>
#include <immintrin.h>

namespace {

class Avx2Lanes {
public:
    static constexpr int kWidth = 4;
    using Transpose = SseTranspose;

    Avx2Lanes() : v(_mm256_setzero_pd()) {}
    explicit Avx2Lanes(double x) : v(_mm256_set1_pd(x)) {}
    static Avx2Lanes of(double l0, double l1, double l2, double l3) { return Avx2Lanes(_mm256_set_pd(l3, l2, l1, l0)); }
    // Lane l from *p[l].
    static Avx2Lanes load(const std::array<float*, 4>& p) {
        __m128 f = _mm_load_ss(p[0]);
        f = _mm_insert_ps(f, _mm_load_ss(p[1]), 0x10);
        f = _mm_insert_ps(f, _mm_load_ss(p[2]), 0x20);
        f = _mm_insert_ps(f, _mm_load_ss(p[3]), 0x30);
        return Avx2Lanes(_mm256_cvtps_pd(f));
    }
    // Lane l from p[l] (16-byte aligned); with lane0, lane 0 from *lane0
    // instead.
    static Avx2Lanes loadRow(const float* p) { return Avx2Lanes(_mm256_cvtps_pd(_mm_load_ps(p))); }
    static Avx2Lanes loadRow(const float* p, const float* lane0) {
        return Avx2Lanes(_mm256_cvtps_pd(_mm_move_ss(_mm_load_ps(p), _mm_load_ss(lane0))));
    }
    // Lane l rounded to float into p[l]; with lane0, lane 0 also into *lane0.
    void storeRow(float* p) const { _mm_store_ps(p, _mm256_cvtpd_ps(v)); }
    void storeRow(float* p, float* lane0) const {
        const __m128 f = _mm256_cvtpd_ps(v);
        _mm_store_ps(p, f);
        _mm_store_ss(lane0, f);
    }
    template <int L>
    double lane() const {
        const __m128d half = L < 2 ? _mm256_castpd256_pd128(v) : _mm256_extractf128_pd(v, 1);
        if constexpr (L % 2 == 0)
            return _mm_cvtsd_f64(half);
        else
            return _mm_cvtsd_f64(_mm_unpackhi_pd(half, half));
    }
    // The lanes whose bit is set in Mask negated.
    template <unsigned Mask>
    Avx2Lanes negated() const {
        const __m256d signs = _mm256_set_pd((Mask & 8u) ? -0.0 : 0.0, (Mask & 4u) ? -0.0 : 0.0,
                                            (Mask & 2u) ? -0.0 : 0.0, (Mask & 1u) ? -0.0 : 0.0);
        return Avx2Lanes(_mm256_xor_pd(v, signs));
    }

    friend Avx2Lanes operator+(Avx2Lanes a, Avx2Lanes b) { return Avx2Lanes(_mm256_add_pd(a.v, b.v)); }
    friend Avx2Lanes operator-(Avx2Lanes a, Avx2Lanes b) { return Avx2Lanes(_mm256_sub_pd(a.v, b.v)); }
    friend Avx2Lanes operator*(Avx2Lanes a, Avx2Lanes b) { return Avx2Lanes(_mm256_mul_pd(a.v, b.v)); }
    friend Avx2Lanes stored(Avx2Lanes a) { return Avx2Lanes(_mm256_cvtps_pd(_mm256_cvtpd_ps(a.v))); }

private:
    explicit Avx2Lanes(__m256d x) : v(x) {}

    __m256d v;
};

}  // namespace
