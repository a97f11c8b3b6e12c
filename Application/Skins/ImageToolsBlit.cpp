// The blits of CImageTools: premultiplied bitmaps composed over each other at the same size or
// scaled, straight-colour images likewise, premultiplication and the clip rectangle.
//
// How the bitmap blits keep fast: the pixels a blit may touch in one row form one run (the
// intersection of the source bitmap, the destination bitmap and the clip rectangle), so the
// range tests are made once per blit and per row, never per pixel, and skipping a pixel never
// shifts the pairing of the next ones. The same-size run is composed four pixels at a time with
// SSE2 where the compiler offers it; the rule is the same as the one-pixel form in
// ImageToolsPixels.h, which the tail of every run and other processors use.
#include "Application/Skins/ImageTools.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <wx/colour.h>
#include <wx/image.h>

#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#endif

#include "Application/Settings/Config.h"
#include "Application/Skins/ImageToolsPixels.h"
#include "Application/Skins/SkinContext.h"

wxRect CImageTools::c_ClipRect;

namespace
{
bool IsEmpty(const wxRect& rect)
{
    return rect.width <= 0 || rect.height <= 0;
}

// Limits the offsets of a blit to the destination's extent and, when one is set, to the clip
// rectangle; false when no offset is left.
bool LimitToDestination(OffsetRange& xs, OffsetRange& ys, const wxRect& destRect, int destW, int destH)
{
    xs.Limit(destRect.x, 0, destW);
    ys.Limit(destRect.y, 0, destH);
    const wxRect& clip = CImageTools::GetClipRect();
    if (!IsEmpty(clip))
    {
        xs.Limit(destRect.x, clip.x, int64_t(clip.x) + clip.width);
        ys.Limit(destRect.y, clip.y, int64_t(clip.y) + clip.height);
    }
    return !xs.Empty() && !ys.Empty();
}

// The same-size rule on runs of pixels, several at a time. Per pixel, in 16-bit lanes:
// colour = sC + ((dC * (255 - sA)) >> 8) and alpha = sA + ((dA * (256 - sA) + 255) >> 8), which
// equals sA + dA - ((dA * sA) >> 8); the products are packed back to bytes and added to the
// source with saturation, so nothing wraps. The same formula gives the source itself for an
// opaque source; masks make a transparent destination take the source and a transparent
// source keep a visible destination, and spare destinations below the threshold.
// Each returns how many pixels it composed (a multiple of its width); the rest is left.
#if defined(__SSE2__)
template <bool Scaled> int64_t ComposeRunSse2(unsigned char* d, const unsigned char* s, int64_t n, int threshold)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i base = _mm_setr_epi16(255, 255, 255, 256, 255, 255, 255, 256);
    const __m128i round = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
    const __m128i limit = _mm_set1_epi32(std::clamp(threshold, 0, 256));
    int64_t i = 0;
    for (; i + 4 <= n; i += 4)
    {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i * 4));
        const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i * 4));
        const __m128i dLo = _mm_unpacklo_epi8(dv, zero);
        const __m128i dHi = _mm_unpackhi_epi8(dv, zero);
        const __m128i aLo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_unpacklo_epi8(sv, zero), 0xFF), 0xFF);
        const __m128i aHi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(_mm_unpackhi_epi8(sv, zero), 0xFF), 0xFF);
        const __m128i pLo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(dLo, _mm_sub_epi16(base, aLo)), round), 8);
        const __m128i pHi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(dHi, _mm_sub_epi16(base, aHi)), round), 8);
        const __m128i blended = _mm_adds_epu8(sv, _mm_packus_epi16(pLo, pHi));

        const __m128i dA = _mm_srli_epi32(dv, 24);
        const __m128i copy = _mm_cmpeq_epi32(dA, zero);
        const __m128i clear = _mm_cmpeq_epi32(_mm_srli_epi32(sv, 24), zero);
        __m128i keep = Scaled ? clear : _mm_andnot_si128(copy, clear);
        keep = _mm_or_si128(keep, _mm_cmplt_epi32(dA, limit));
        __m128i result = _mm_or_si128(_mm_and_si128(copy, sv), _mm_andnot_si128(copy, blended));
        result = _mm_or_si128(_mm_and_si128(keep, dv), _mm_andnot_si128(keep, result));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i * 4), result);
    }
    return i;
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define TOSK_HAVE_AVX2_RUN 1
template <bool Scaled>
__attribute__((target("avx2"))) int64_t ComposeRunAvx2(unsigned char* d, const unsigned char* s, int64_t n,
                                                        int threshold)
{
    const __m256i zero = _mm256_setzero_si256();
    const __m256i base = _mm256_setr_epi16(255, 255, 255, 256, 255, 255, 255, 256, 255, 255, 255, 256, 255, 255,
                                           255, 256);
    const __m256i round = _mm256_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255);
    // Each pixel's source alpha into the 16-bit lanes of its four bytes (-128 clears a byte),
    // matching the byte unpacking, which works within each half of the register.
    const __m256i alphaLo = _mm256_setr_epi8(3, -128, 3, -128, 3, -128, 3, -128, 7, -128, 7, -128, 7, -128, 7, -128,
                                             3, -128, 3, -128, 3, -128, 3, -128, 7, -128, 7, -128, 7, -128, 7, -128);
    const __m256i alphaHi =
        _mm256_setr_epi8(11, -128, 11, -128, 11, -128, 11, -128, 15, -128, 15, -128, 15, -128, 15, -128, 11, -128, 11,
                         -128, 11, -128, 11, -128, 15, -128, 15, -128, 15, -128, 15, -128);
    const __m256i limit = _mm256_set1_epi32(std::clamp(threshold, 0, 256));
    int64_t i = 0;
    for (; i + 8 <= n; i += 8)
    {
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i * 4));
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i * 4));
        const __m256i dLo = _mm256_unpacklo_epi8(dv, zero);
        const __m256i dHi = _mm256_unpackhi_epi8(dv, zero);
        const __m256i fLo = _mm256_sub_epi16(base, _mm256_shuffle_epi8(sv, alphaLo));
        const __m256i fHi = _mm256_sub_epi16(base, _mm256_shuffle_epi8(sv, alphaHi));
        const __m256i pLo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(dLo, fLo), round), 8);
        const __m256i pHi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(dHi, fHi), round), 8);
        const __m256i blended = _mm256_adds_epu8(sv, _mm256_packus_epi16(pLo, pHi));

        const __m256i dA = _mm256_srli_epi32(dv, 24);
        const __m256i copy = _mm256_cmpeq_epi32(dA, zero);
        const __m256i clear = _mm256_cmpeq_epi32(_mm256_srli_epi32(sv, 24), zero);
        __m256i keep = Scaled ? clear : _mm256_andnot_si256(copy, clear);
        keep = _mm256_or_si256(keep, _mm256_cmpgt_epi32(limit, dA));
        const __m256i result = _mm256_blendv_epi8(_mm256_blendv_epi8(blended, sv, copy), dv, keep);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i * 4), result);
    }
    return i;
}

// Sixteen pixels at a time where the processor has 512-bit byte and word operations; masks
// replace the blends.
template <bool Scaled>
__attribute__((target("avx512f,avx512bw"))) int64_t ComposeRunAvx512(unsigned char* d, const unsigned char* s,
                                                                      int64_t n, int threshold)
{
    // Here the products are taken two bytes of a pixel at a time in the 16-bit halves of its
    // word: red and blue (factor 255 - sA each), then green and alpha (255 - sA and 256 - sA,
    // alpha rounded up by 255). The high byte of each half is the result.
    const __m512i lowBytes = _mm512_set1_epi32(0x00FF00FF);
    const __m512i highBytes = _mm512_set1_epi32(static_cast<int>(0xFF00FF00u));
    const __m512i redBlueBase = _mm512_set1_epi32(0x00FF00FF);    // 255, 255
    const __m512i greenAlphaBase = _mm512_set1_epi32(0x010000FF); // 255, 256
    const __m512i alphaRound = _mm512_set1_epi32(0x00FF0000);     // 0, 255
    // Each pixel's alpha byte into both 16-bit halves of its word (-128 clears a byte).
    const __m512i alphaBoth = _mm512_set4_epi32(static_cast<int>(0x800F800Fu), static_cast<int>(0x800B800Bu),
                                                static_cast<int>(0x80078007u), static_cast<int>(0x80038003u));
    const __m512i alphaBits = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
    // Below the threshold: the whole pixel, alpha in its top byte, below threshold << 24.
    const __m512i limit = _mm512_set1_epi32(static_cast<int>(static_cast<uint32_t>(std::clamp(threshold, 0, 255)) << 24));
    int64_t i = 0;
    for (; i + 16 <= n; i += 16)
    {
        const __m512i sv = _mm512_loadu_si512(s + i * 4);
        const __m512i dv = _mm512_loadu_si512(d + i * 4);
        const __m512i alpha = _mm512_shuffle_epi8(sv, alphaBoth);
        const __m512i redBlue =
            _mm512_mullo_epi16(_mm512_and_si512(dv, lowBytes), _mm512_sub_epi16(redBlueBase, alpha));
        const __m512i greenAlpha = _mm512_add_epi16(
            _mm512_mullo_epi16(_mm512_srli_epi16(dv, 8), _mm512_sub_epi16(greenAlphaBase, alpha)), alphaRound);
        // (red and blue >> 8) | (green and alpha & high bytes), in one operation.
        const __m512i products = _mm512_ternarylogic_epi32(_mm512_srli_epi16(redBlue, 8), greenAlpha, highBytes, 0xF8);
        const __m512i blended = _mm512_adds_epu8(sv, products);

        const __mmask16 copy = _mm512_testn_epi32_mask(dv, alphaBits);
        const __mmask16 clear = _mm512_testn_epi32_mask(sv, alphaBits);
        __mmask16 keep = Scaled ? clear : static_cast<__mmask16>(clear & ~copy);
        if (threshold > 0)
            keep |= _mm512_cmplt_epu32_mask(dv, limit);
        const __m512i result = _mm512_mask_mov_epi32(_mm512_mask_mov_epi32(blended, copy, sv), keep, dv);
        _mm512_storeu_si512(d + i * 4, result);
    }
    return i;
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

bool HasAvx512()
{
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    return has;
}
#endif

// Composes a run of n pixels of the source over the destination by the same-size rule, or, with
// Scaled, by the rule of samples (a transparent sample never draws). Destination pixels whose
// alpha is below threshold stay as they are.
template <bool Scaled> void ComposeRun(unsigned char* d, const unsigned char* s, int64_t n, int threshold)
{
    if (threshold > 255)
        return;   // no pixel is that opaque
    int64_t i = 0;
#if defined(TOSK_HAVE_AVX2_RUN)
    if (HasAvx512())
        i = ComposeRunAvx512<Scaled>(d, s, n, threshold);
    if (HasAvx2())
        i += ComposeRunAvx2<Scaled>(d + i * 4, s + i * 4, n - i, threshold);
#endif
#if defined(__SSE2__)
    i += ComposeRunSse2<Scaled>(d + i * 4, s + i * 4, n - i, threshold);
#endif
    for (; i < n; ++i)
    {
        unsigned char* dp = d + i * 4;
        if (dp[3] >= threshold)
        {
            if (Scaled)
                ImagePixel::ComposeSample(dp, s + i * 4);
            else
                ImagePixel::Compose(dp, s + i * 4);
        }
    }
}

// The two source columns and the weight of the second for one destination column of the
// smooth scaled bitmap blit.
struct SmoothColumn
{
    int x0;
    int x1;
    uint16_t weight;   // 0..256
};

int ClampIndex(int64_t v, int size)
{
    return static_cast<int>(std::clamp<int64_t>(v, 0, size - 1));
}

// Like ClampIndex, but within the source rectangle [start, start + length) as far as it lies in
// the picture, so a slice of a picture never blends in the pixels beside it.
int ClampInside(int64_t v, int start, int length, int size)
{
    const int lo = std::max(start, 0);
    const int hi = std::min<int64_t>(int64_t(start) + length, size) - 1;
    if (hi < lo)
        return ClampIndex(v, size);
    return static_cast<int>(std::clamp<int64_t>(v, lo, hi));
}

uint16_t Weight256(double fraction)
{
    return static_cast<uint16_t>(std::floor(fraction * 256 + 0.5));
}

// Interpolates two premultiplied pixels, ((256 - w) * a + w * b) >> 8 for each byte, two bytes
// per multiplication: red and blue, then green and alpha, each in a 16-bit half of a word,
// where the sum (at most 256 * 255) cannot carry into the other half.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t w)
{
    const uint32_t v = 256 - w;
    const uint32_t low = ((a & 0x00FF00FF) * v + (b & 0x00FF00FF) * w) >> 8;
    const uint32_t high = ((a >> 8) & 0x00FF00FF) * v + ((b >> 8) & 0x00FF00FF) * w;
    return (low & 0x00FF00FF) | (high & 0xFF00FF00);
}

// Mix over rows of n pixels: out[i] = Mix(a[i], b[i], w).
void MixRows(uint32_t* out, const uint32_t* a, const uint32_t* b, size_t n, uint32_t w)
{
    size_t i = 0;
#if defined(__SSE2__)
    // Four pixels at a time, a byte in each 16-bit lane: (a * (256 - w) + b * w) >> 8 is at
    // most 255 * 256, so neither the products nor their sum leave the lane.
    const __m128i zero = _mm_setzero_si128();
    const __m128i wa = _mm_set1_epi16(static_cast<short>(256 - w));
    const __m128i wb = _mm_set1_epi16(static_cast<short>(w));
    for (; i + 4 <= n; i += 4)
    {
        const __m128i av = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i bv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(av, zero), wa),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(bv, zero), wb)),
                                          8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(av, zero), wa),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(bv, zero), wb)),
                                          8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; i < n; ++i)
        out[i] = Mix(a[i], b[i], w);
}

uint32_t PixelAt(const unsigned char* p)
{
    uint32_t value;
    std::memcpy(&value, p, 4);
    return value;
}

// The straight-colour rule of the images: colour dC + ((sC - dC) * sA) >> 8, alpha as for
// bitmaps; an opaque source or a transparent destination copies, a transparent source keeps.
void ComposeStraight(unsigned char* dRgb, unsigned char* dAlpha, const unsigned char* sRgb, unsigned sA)
{
    const unsigned dA = *dAlpha;
    if (sA == 255 || dA == 0)
    {
        dRgb[0] = sRgb[0];
        dRgb[1] = sRgb[1];
        dRgb[2] = sRgb[2];
        *dAlpha = static_cast<unsigned char>(sA);
    }
    else if (sA != 0)
    {
        for (int c = 0; c < 3; ++c)
            dRgb[c] = static_cast<unsigned char>(dRgb[c] +
                                                 ImagePixel::FloorShift8((int(sRgb[c]) - int(dRgb[c])) * int(sA)));
        *dAlpha = static_cast<unsigned char>(ImagePixel::Min255(dA + sA - ((dA * sA) >> 8)));
    }
}

bool HasPixels(const wxImage& image)
{
    return image.IsOk() && image.HasAlpha() && image.GetWidth() > 0 && image.GetHeight() > 0;
}
}   // namespace

void CImageTools::SetClipRect(const wxRect& rect)
{
    c_ClipRect = rect;
}

const wxRect& CImageTools::GetClipRect()
{
    return c_ClipRect;
}

void CImageTools::AlphaBlit(const wxBitmap& srcImage, const wxRect& srcRect, wxBitmap& destBitmap,
                            const wxRect& destRect, int alphaThreshold)
{
    if (srcRect.width == destRect.width && srcRect.height == destRect.height)
    {
        AlphaBlitFixed(srcImage, srcRect, destBitmap, destRect, alphaThreshold);
        return;
    }
    const CConfig* config = CSkinContext::Get().GetConfig();
    const int scaleQuality = config ? config->ScaleQuality.GetValue() : SCALE_QUALITY_HIGH;
    AlphaBlitScaled(srcImage, srcRect, destBitmap, destRect, alphaThreshold,
                    scaleQuality == SCALE_QUALITY_HIGH ? 4 : 0);
}

void CImageTools::AlphaBlitFixed(const wxBitmap& srcImage, const wxRect& srcRect, wxBitmap& destBitmap,
                                 const wxRect& destRect, int alphaThreshold)
{
    if (IsEmpty(srcRect) || IsEmpty(destRect))
        return;
    CBitmapPixels src(srcImage);
    CBitmapPixels dest(destBitmap);
    if (!src.IsOk() || !dest.IsOk())
        return;

    // Callers promise equal sizes; the smaller one keeps a broken promise from reading past.
    OffsetRange xs(std::min(srcRect.width, destRect.width));
    OffsetRange ys(std::min(srcRect.height, destRect.height));
    xs.Limit(srcRect.x, 0, src.Width());
    ys.Limit(srcRect.y, 0, src.Height());
    if (!LimitToDestination(xs, ys, destRect, dest.Width(), dest.Height()))
        return;

    const int64_t n = xs.last - xs.first;
    for (int64_t y = ys.first; y < ys.last; ++y)
    {
        ComposeRun<false>(dest.At(static_cast<int>(destRect.x + xs.first), static_cast<int>(destRect.y + y)),
                   src.At(static_cast<int>(srcRect.x + xs.first), static_cast<int>(srcRect.y + y)), n,
                   alphaThreshold);
    }
}

void CImageTools::AlphaBlitScaled(const wxBitmap& srcImage, const wxRect& srcRect, wxBitmap& destBitmap,
                                  const wxRect& destRect, int alphaThreshold, int quality)
{
    if (IsEmpty(srcRect) || IsEmpty(destRect))
        return;
    CBitmapPixels src(srcImage);
    CBitmapPixels dest(destBitmap);
    if (!src.IsOk() || !dest.IsOk())
        return;

    OffsetRange xs(destRect.width);
    OffsetRange ys(destRect.height);
    if (!LimitToDestination(xs, ys, destRect, dest.Width(), dest.Height()))
        return;
    const int srcW = src.Width();
    const int srcH = src.Height();

    if (quality != 4)
    {
        // Source column per destination column; -1 where it lies outside the source.
        std::vector<int> columns(static_cast<size_t>(xs.last - xs.first));
        for (int64_t x = xs.first; x < xs.last; ++x)
        {
            const int64_t sx = srcRect.x + x * srcRect.width / destRect.width;
            columns[static_cast<size_t>(x - xs.first)] = sx >= 0 && sx < srcW ? static_cast<int>(sx) : -1;
        }
        // Each row's samples are gathered and composed as one run; a column outside the
        // source gets a transparent sample, which draws nothing.
        std::vector<uint32_t> samples(columns.size());
        for (int64_t y = ys.first; y < ys.last; ++y)
        {
            const int64_t sy = srcRect.y + y * srcRect.height / destRect.height;
            if (sy < 0 || sy >= srcH)
                continue;
            const unsigned char* srcRow = src.Row(static_cast<int>(sy));
            for (size_t x = 0; x < columns.size(); ++x)
            {
                uint32_t sample = 0;
                if (columns[x] >= 0)
                    std::memcpy(&sample, srcRow + columns[x] * 4, 4);
                samples[x] = sample;
            }
            ComposeRun<true>(dest.At(static_cast<int>(destRect.x + xs.first), static_cast<int>(destRect.y + y)),
                             reinterpret_cast<const unsigned char*>(samples.data()), int64_t(samples.size()),
                             alphaThreshold);
        }
        return;
    }

    const double fx = static_cast<double>(srcRect.width) / destRect.width;
    const double fy = static_cast<double>(srcRect.height) / destRect.height;
    const size_t n = static_cast<size_t>(xs.last - xs.first);
    std::vector<SmoothColumn> columns(n);
    for (int64_t x = xs.first; x < xs.last; ++x)
    {
        const double px = x * fx + srcRect.x;
        const double ix = std::floor(px);
        SmoothColumn& column = columns[static_cast<size_t>(x - xs.first)];
        column.x0 = ClampInside(static_cast<int64_t>(ix), srcRect.x, srcRect.width, srcW) * 4;
        column.x1 = ClampInside(static_cast<int64_t>(ix) + 1, srcRect.x, srcRect.width, srcW) * 4;
        column.weight = Weight256(px - ix);
    }
    // A sample mixes two source rows, each mixed across its two columns first. A source row is
    // mixed across once and kept while the rows after it need it: two are kept, since the rows
    // a blit reads only go down. The bytes are those of mixing each sample's four pixels anew.
    std::vector<uint32_t> buffers(n * 3);
    uint32_t* const samples = buffers.data() + 2 * n;
    uint32_t* const across[2] = {buffers.data(), buffers.data() + n};
    int acrossRow[2] = {-1, -1};
    // The source row mixed across; the kept row keep stays.
    auto mixedAcross = [&](int row, int keep) -> const uint32_t* {
        for (int k = 0; k < 2; ++k)
            if (acrossRow[k] == row)
                return across[k];
        const int slot = acrossRow[0] == keep ? 1 : 0;
        const unsigned char* source = src.Row(row);
        uint32_t* mixed = across[slot];
        for (size_t x = 0; x < n; ++x)
            mixed[x] = Mix(PixelAt(source + columns[x].x0), PixelAt(source + columns[x].x1), columns[x].weight);
        acrossRow[slot] = row;
        return mixed;
    };
    for (int64_t y = ys.first; y < ys.last; ++y)
    {
        const double py = y * fy + srcRect.y;
        const double iy = std::floor(py);
        const unsigned wy = Weight256(py - iy);
        const int row0 = ClampInside(static_cast<int64_t>(iy), srcRect.y, srcRect.height, srcH);
        const int row1 = ClampInside(static_cast<int64_t>(iy) + 1, srcRect.y, srcRect.height, srcH);
        const uint32_t* run = mixedAcross(row0, row1);
        // Mixing a row with itself, or with a weight of 0, gives the row exactly.
        if (row1 != row0 && wy != 0)
        {
            const uint32_t* upper = run;
            MixRows(samples, upper, mixedAcross(row1, row0), n, wy);
            run = samples;
        }
        ComposeRun<true>(dest.At(static_cast<int>(destRect.x + xs.first), static_cast<int>(destRect.y + y)),
                         reinterpret_cast<const unsigned char*>(run), int64_t(n), alphaThreshold);
    }
}

void CImageTools::AlphaBlitFixed(const wxImage& srcImage, const wxRect& srcRect, wxImage& destBitmap,
                                 const wxRect& destRect, int alphaThreshold)
{
    if (IsEmpty(srcRect) || IsEmpty(destRect) || !HasPixels(srcImage) || !HasPixels(destBitmap))
        return;
    const int srcW = srcImage.GetWidth();
    const int destW = destBitmap.GetWidth();
    OffsetRange xs(std::min(srcRect.width, destRect.width));
    OffsetRange ys(std::min(srcRect.height, destRect.height));
    xs.Limit(srcRect.x, 0, srcW);
    ys.Limit(srcRect.y, 0, srcImage.GetHeight());
    if (!LimitToDestination(xs, ys, destRect, destW, destBitmap.GetHeight()))
        return;

    const unsigned char* srcRgb = srcImage.GetData();
    const unsigned char* srcAlpha = srcImage.GetAlpha();
    unsigned char* destRgb = destBitmap.GetData();
    unsigned char* destAlpha = destBitmap.GetAlpha();
    for (int64_t y = ys.first; y < ys.last; ++y)
    {
        for (int64_t x = xs.first; x < xs.last; ++x)
        {
            const int64_t s = (srcRect.y + y) * srcW + srcRect.x + x;
            const int64_t d = (destRect.y + y) * destW + destRect.x + x;
            if (destAlpha[d] >= alphaThreshold)
                ComposeStraight(destRgb + d * 3, destAlpha + d, srcRgb + s * 3, srcAlpha[s]);
        }
    }
}

void CImageTools::AlphaBlitScaled(const wxImage& srcImage, const wxRect& srcRect, wxImage& destBitmap,
                                  const wxRect& destRect, int alphaThreshold, int quality)
{
    if (IsEmpty(srcRect) || IsEmpty(destRect) || !HasPixels(srcImage) || !HasPixels(destBitmap))
        return;
    const int srcW = srcImage.GetWidth();
    const int srcH = srcImage.GetHeight();
    const int destW = destBitmap.GetWidth();
    OffsetRange xs(destRect.width);
    OffsetRange ys(destRect.height);
    if (!LimitToDestination(xs, ys, destRect, destW, destBitmap.GetHeight()))
        return;

    const unsigned char* srcRgb = srcImage.GetData();
    const unsigned char* srcAlpha = srcImage.GetAlpha();
    unsigned char* destRgb = destBitmap.GetData();
    unsigned char* destAlpha = destBitmap.GetAlpha();
    const double fx = static_cast<double>(srcRect.width) / destRect.width;
    const double fy = static_cast<double>(srcRect.height) / destRect.height;
    for (int64_t y = ys.first; y < ys.last; ++y)
    {
        for (int64_t x = xs.first; x < xs.last; ++x)
        {
            const int64_t d = (destRect.y + y) * destW + destRect.x + x;
            if (destAlpha[d] < alphaThreshold)
                continue;
            unsigned char rgb[3];
            unsigned sA;
            if (quality != 4)
            {
                const int64_t sx = srcRect.x + x * srcRect.width / destRect.width;
                const int64_t sy = srcRect.y + y * srcRect.height / destRect.height;
                if (sx < 0 || sx >= srcW || sy < 0 || sy >= srcH)
                    continue;
                const int64_t s = sy * srcW + sx;
                std::copy(srcRgb + s * 3, srcRgb + s * 3 + 3, rgb);
                sA = srcAlpha[s];
            }
            else
            {
                const double px = x * fx + srcRect.x;
                const double py = y * fy + srcRect.y;
                const double ix = std::floor(px);
                const double iy = std::floor(py);
                const double u = px - ix;
                const double v = py - iy;
                const int x0 = ClampInside(static_cast<int64_t>(ix), srcRect.x, srcRect.width, srcW);
                const int x1 = ClampInside(static_cast<int64_t>(ix) + 1, srcRect.x, srcRect.width, srcW);
                const int y0 = ClampInside(static_cast<int64_t>(iy), srcRect.y, srcRect.height, srcH);
                const int y1 = ClampInside(static_cast<int64_t>(iy) + 1, srcRect.y, srcRect.height, srcH);
                const int64_t corners[4] = {int64_t(y0) * srcW + x0, int64_t(y0) * srcW + x1,
                                            int64_t(y1) * srcW + x0, int64_t(y1) * srcW + x1};
                const double weights[4] = {(1 - u) * (1 - v), u * (1 - v), (1 - u) * v, u * v};
                double sum[4] = {0, 0, 0, 0};
                for (int k = 0; k < 4; ++k)
                {
                    for (int c = 0; c < 3; ++c)
                        sum[c] += weights[k] * srcRgb[corners[k] * 3 + c];
                    sum[3] += weights[k] * srcAlpha[corners[k]];
                }
                for (int c = 0; c < 3; ++c)
                    rgb[c] = static_cast<unsigned char>(std::min(255.0, sum[c] + 0.5));
                sA = static_cast<unsigned>(std::min(255.0, sum[3] + 0.5));
            }
            ComposeStraight(destRgb + d * 3, destAlpha + d, rgb, sA);
        }
    }
}

void CImageTools::PreMultiplyAlpha(wxBitmap& bitmap)
{
    CBitmapPixels pixels(bitmap);
    if (!pixels.IsOk())
        return;
    for (int y = 0; y < pixels.Height(); ++y)
    {
        unsigned char* p = pixels.Row(y);
        for (int x = 0; x < pixels.Width(); ++x, p += 4)
        {
            const unsigned a = p[3];
            p[0] = static_cast<unsigned char>((p[0] * a) >> 8);
            p[1] = static_cast<unsigned char>((p[1] * a) >> 8);
            p[2] = static_cast<unsigned char>((p[2] * a) >> 8);
        }
    }
}

void CImageTools::SetAlpha(wxBitmap& image, const wxBitmap& alpha)
{
    CBitmapPixels pixels(image);
    CBitmapPixels mask(alpha);
    if (!pixels.IsOk() || !mask.IsOk())
        return;
    const int width = std::min(pixels.Width(), mask.Width());
    const int height = std::min(pixels.Height(), mask.Height());
    for (int y = 0; y < height; ++y)
    {
        unsigned char* p = pixels.Row(y);
        const unsigned char* m = mask.Row(y);
        for (int x = 0; x < width; ++x, p += 4, m += 4)
        {
            const unsigned a = m[0];
            p[0] = static_cast<unsigned char>((p[0] * a) >> 8);
            p[1] = static_cast<unsigned char>((p[1] * a) >> 8);
            p[2] = static_cast<unsigned char>((p[2] * a) >> 8);
            p[3] = static_cast<unsigned char>(a);
        }
    }
}

std::vector<unsigned char> CImageTools::Coverage(const wxBitmap& alpha)
{
    std::vector<unsigned char> coverage;
    CBitmapPixels mask(alpha);
    if (!mask.IsOk())
        return coverage;
    coverage.resize(static_cast<size_t>(mask.Width()) * static_cast<size_t>(mask.Height()));
    unsigned char* out = coverage.data();
    for (int y = 0; y < mask.Height(); ++y)
    {
        const unsigned char* m = mask.Row(y);
        for (int x = 0; x < mask.Width(); ++x, m += 4)
            *out++ = m[0];
    }
    return coverage;
}

void CImageTools::TintBlit(const std::vector<unsigned char>& coverage, const wxSize& size, const wxColour& colour,
                           wxBitmap& destBitmap, const wxPoint& destPos)
{
    if (size.x <= 0 || size.y <= 0 || coverage.size() < static_cast<size_t>(size.x) * static_cast<size_t>(size.y))
        return;
    CBitmapPixels dest(destBitmap);
    if (!dest.IsOk())
        return;
    const wxRect destRect(destPos, size);
    OffsetRange xs(size.x);
    OffsetRange ys(size.y);
    if (!LimitToDestination(xs, ys, destRect, dest.Width(), dest.Height()))
        return;

    // Each row's pixels are made as SetAlpha makes them and composed as one run, so the
    // result is the same byte for byte.
    const unsigned red = colour.Red(), green = colour.Green(), blue = colour.Blue();
    const int64_t n = xs.last - xs.first;
    std::vector<unsigned char> run(static_cast<size_t>(n) * 4);
    for (int64_t y = ys.first; y < ys.last; ++y)
    {
        const unsigned char* m = coverage.data() + y * size.x + xs.first;
        unsigned char* p = run.data();
        for (int64_t x = 0; x < n; ++x, p += 4)
        {
            const unsigned a = m[x];
            p[0] = static_cast<unsigned char>((red * a) >> 8);
            p[1] = static_cast<unsigned char>((green * a) >> 8);
            p[2] = static_cast<unsigned char>((blue * a) >> 8);
            p[3] = static_cast<unsigned char>(a);
        }
        ComposeRun<false>(dest.At(static_cast<int>(destRect.x + xs.first), static_cast<int>(destRect.y + y)),
                          run.data(), n, 0);
    }
}

std::vector<wxRect> CImageTools::ShapeRectangles(const wxBitmap& bitmap, int alphaThreshold)
{
    std::vector<wxRect> shape;
    if (!bitmap.IsOk())
        return shape;
    CBitmapPixels pixels(bitmap);
    if (!pixels.IsOk())
        return shape;
    const unsigned threshold = static_cast<unsigned>(std::clamp(alphaThreshold, 0, 255));
    // The runs of the row above, as start and end columns; a row with the same runs makes the
    // band above one row taller instead of adding rectangles.
    std::vector<std::pair<int, int>> runs;
    std::vector<std::pair<int, int>> above;
    size_t bandStart = 0;   // the first rectangle of the band the row above belongs to
    for (int y = 0; y < pixels.Height(); ++y)
    {
        runs.clear();
        const unsigned char* p = pixels.Row(y);
        int x = 0;
        const int width = pixels.Width();
        while (x < width)
        {
            while (x < width && p[x * 4 + 3] < threshold)
                ++x;
            const int start = x;
            while (x < width && p[x * 4 + 3] >= threshold)
                ++x;
            if (x > start)
                runs.emplace_back(start, x);
        }
        if (y > 0 && runs == above)
        {
            for (size_t i = bandStart; i < shape.size(); ++i)
                ++shape[i].height;
            continue;
        }
        bandStart = shape.size();
        for (const auto& [start, end] : runs)
            shape.emplace_back(start, y, end - start, 1);
        above.swap(runs);
    }
    return shape;
}
