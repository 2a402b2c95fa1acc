#pragma once
// Four double lanes in an AVX register: the lane type of the AVX2 kernel.
// Same interface as PortableLanes. Only plain multiplies and adds: no fused
// multiply-add, so the lanes round exactly as the other kernels do.
//
// In an unnamed namespace, like the other lane types, and included only by
// the translation unit compiled for AVX2.
#include <array>
#include <immintrin.h>

namespace {

class Avx2Lanes {
public:
    static constexpr int kWidth = 4;

    Avx2Lanes() : v(_mm256_setzero_pd()) {}
    explicit Avx2Lanes(double x) : v(_mm256_set1_pd(x)) {}
    static Avx2Lanes of(double l0, double l1, double l2, double l3) { return Avx2Lanes(_mm256_set_pd(l3, l2, l1, l0)); }
    // Lane l from *p[l], and back rounded to float.
    static Avx2Lanes load(const std::array<float*, 4>& p) {
        __m128 f = _mm_load_ss(p[0]);
        f = _mm_insert_ps(f, _mm_load_ss(p[1]), 0x10);
        f = _mm_insert_ps(f, _mm_load_ss(p[2]), 0x20);
        f = _mm_insert_ps(f, _mm_load_ss(p[3]), 0x30);
        return Avx2Lanes(_mm256_cvtps_pd(f));
    }
    void store(const std::array<float*, 4>& p) const {
        const __m128 f = _mm256_cvtpd_ps(v);
        _mm_store_ss(p[0], f);
        _mm_store_ss(p[1], _mm_shuffle_ps(f, f, 1));
        _mm_store_ss(p[2], _mm_shuffle_ps(f, f, 2));
        _mm_store_ss(p[3], _mm_shuffle_ps(f, f, 3));
    }
    // Lane l from p[l], and back rounded to float.
    static Avx2Lanes loadSpan(const float* p) { return Avx2Lanes(_mm256_cvtps_pd(_mm_loadu_ps(p))); }
    void storeSpan(float* p) const { _mm_storeu_ps(p, _mm256_cvtpd_ps(v)); }
    // Lane l from p[l] and back, in double.
    static Avx2Lanes loadDoubles(const double* p) { return Avx2Lanes(_mm256_loadu_pd(p)); }
    void storeDoubles(double* p) const { _mm256_storeu_pd(p, v); }
    // rows[s] lane l from columns[l][s], s = 0..3, and back rounded to float.
    static void loadRows4(const std::array<float*, 4>& columns, Avx2Lanes (&rows)[4]) {
        __m128 a = _mm_loadu_ps(columns[0]);
        __m128 b = _mm_loadu_ps(columns[1]);
        __m128 c = _mm_loadu_ps(columns[2]);
        __m128 d = _mm_loadu_ps(columns[3]);
        _MM_TRANSPOSE4_PS(a, b, c, d);
        rows[0] = Avx2Lanes(_mm256_cvtps_pd(a));
        rows[1] = Avx2Lanes(_mm256_cvtps_pd(b));
        rows[2] = Avx2Lanes(_mm256_cvtps_pd(c));
        rows[3] = Avx2Lanes(_mm256_cvtps_pd(d));
    }
    static void storeRows4(const Avx2Lanes (&rows)[4], const std::array<float*, 4>& columns) {
        __m128 a = _mm256_cvtpd_ps(rows[0].v);
        __m128 b = _mm256_cvtpd_ps(rows[1].v);
        __m128 c = _mm256_cvtpd_ps(rows[2].v);
        __m128 d = _mm256_cvtpd_ps(rows[3].v);
        _MM_TRANSPOSE4_PS(a, b, c, d);
        _mm_storeu_ps(columns[0], a);
        _mm_storeu_ps(columns[1], b);
        _mm_storeu_ps(columns[2], c);
        _mm_storeu_ps(columns[3], d);
    }
    template <int L>
    double lane() const {
        const __m128d half = L < 2 ? _mm256_castpd256_pd128(v) : _mm256_extractf128_pd(v, 1);
        if constexpr (L % 2 == 0)
            return _mm_cvtsd_f64(half);
        else
            return _mm_cvtsd_f64(_mm_unpackhi_pd(half, half));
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
