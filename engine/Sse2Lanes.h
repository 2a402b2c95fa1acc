#pragma once
// Two double lanes in an SSE2 register: the lane type of the baseline kernel
// and the pair type of the x86 kernels. Same interface as PortableLanes.
//
// In an unnamed namespace: every kernel translation unit gets its own copy,
// compiled for its own instruction set. Shared inline code compiled for AVX2
// could otherwise be the copy the linker keeps for the baseline path.
#include <array>
#include <emmintrin.h>

namespace {

class Sse2Lanes {
public:
    static constexpr int kWidth = 2;

    Sse2Lanes() : v(_mm_setzero_pd()) {}
    explicit Sse2Lanes(double x) : v(_mm_set1_pd(x)) {}
    static Sse2Lanes of(double l0, double l1) { return Sse2Lanes(_mm_set_pd(l1, l0)); }
    // Lane l from *p[l], and back rounded to float.
    static Sse2Lanes load(const std::array<float*, 2>& p) {
        return Sse2Lanes(_mm_cvtps_pd(_mm_unpacklo_ps(_mm_load_ss(p[0]), _mm_load_ss(p[1]))));
    }
    void store(const std::array<float*, 2>& p) const {
        const __m128 f = _mm_cvtpd_ps(v);
        _mm_store_ss(p[0], f);
        _mm_store_ss(p[1], _mm_shuffle_ps(f, f, 1));
    }
    // Lane l from p[l], and back rounded to float.
    static Sse2Lanes loadSpan(const float* p) {
        return Sse2Lanes(_mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)))));
    }
    void storeSpan(float* p) const {
        _mm_storel_epi64(reinterpret_cast<__m128i*>(p), _mm_castps_si128(_mm_cvtpd_ps(v)));
    }
    // Lane l from p[l] and back, in double.
    static Sse2Lanes loadDoubles(const double* p) { return Sse2Lanes(_mm_loadu_pd(p)); }
    void storeDoubles(double* p) const { _mm_storeu_pd(p, v); }
    // rows[s] lane l from columns[l][s], s = 0..3, and back rounded to float.
    static void loadRows4(const std::array<float*, 2>& columns, Sse2Lanes (&rows)[4]) {
        const __m128 a = _mm_loadu_ps(columns[0]);
        const __m128 b = _mm_loadu_ps(columns[1]);
        const __m128 low = _mm_unpacklo_ps(a, b);
        const __m128 high = _mm_unpackhi_ps(a, b);
        rows[0] = Sse2Lanes(_mm_cvtps_pd(low));
        rows[1] = Sse2Lanes(_mm_cvtps_pd(_mm_movehl_ps(low, low)));
        rows[2] = Sse2Lanes(_mm_cvtps_pd(high));
        rows[3] = Sse2Lanes(_mm_cvtps_pd(_mm_movehl_ps(high, high)));
    }
    static void storeRows4(const Sse2Lanes (&rows)[4], const std::array<float*, 2>& columns) {
        const __m128 low = _mm_movelh_ps(_mm_cvtpd_ps(rows[0].v), _mm_cvtpd_ps(rows[1].v));
        const __m128 high = _mm_movelh_ps(_mm_cvtpd_ps(rows[2].v), _mm_cvtpd_ps(rows[3].v));
        _mm_storeu_ps(columns[0], _mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
        _mm_storeu_ps(columns[1], _mm_shuffle_ps(low, high, _MM_SHUFFLE(3, 1, 3, 1)));
    }
    template <int L>
    double lane() const {
        if constexpr (L == 0)
            return _mm_cvtsd_f64(v);
        else
            return _mm_cvtsd_f64(_mm_unpackhi_pd(v, v));
    }

    friend Sse2Lanes operator+(Sse2Lanes a, Sse2Lanes b) { return Sse2Lanes(_mm_add_pd(a.v, b.v)); }
    friend Sse2Lanes operator-(Sse2Lanes a, Sse2Lanes b) { return Sse2Lanes(_mm_sub_pd(a.v, b.v)); }
    friend Sse2Lanes operator*(Sse2Lanes a, Sse2Lanes b) { return Sse2Lanes(_mm_mul_pd(a.v, b.v)); }
    friend Sse2Lanes stored(Sse2Lanes a) { return Sse2Lanes(_mm_cvtps_pd(_mm_cvtpd_ps(a.v))); }

private:
    explicit Sse2Lanes(__m128d x) : v(x) {}

    __m128d v;
};

}  // namespace
