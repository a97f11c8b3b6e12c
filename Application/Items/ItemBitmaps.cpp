// CItem's bitmap drawing: a bitmap at an alignment, a bitmap scaled into a rectangle (stretched,
// uniformly or tiled, in nine slices by its margins) and the size a skin element needs.
// Every pixel goes through CImageTools::AlphaBlit, which scales when the rectangles differ.

#include <algorithm>

#include "Application/Core/Log.h"
#include "Application/Items/Item.h"
#include "Application/Skins/Appearance.h"
#include "Application/Skins/ElementBitmap.h"
#include "Application/Skins/ElementTextable.h"
#include "Application/Skins/ImageTools.h"
#include "Application/Skins/Skin.h"

namespace
{
// One copy; empty rectangles (a slice of a zero margin, a cut tile) are skipped.
void Blit(wxBitmap& src, const wxRect& srcRect, wxBitmap& dest, const wxRect& destRect, int threshold)
{
    if (srcRect.width <= 0 || srcRect.height <= 0 || destRect.width <= 0 || destRect.height <= 0)
        return;
    CImageTools::AlphaBlit(src, srcRect, dest, destRect, threshold);
}

// The nine slices of a tiled bitmap: corners unscaled, edges and middle repeated uncut but
// for the last tile of a row or column.
void DrawTiled(wxBitmap& src, wxBitmap& dest, const wxRect& t, int L, int T, int R, int B, int threshold)
{
    const int bw = src.GetWidth(), bh = src.GetHeight();
    const int tileW = std::max(1, bw - L - R), tileH = std::max(1, bh - T - B);
    for (int x = L; x < t.width - R; x += tileW)
    {
        const int w = std::min(tileW, t.width - x - R);
        if (T > 0)
            Blit(src, wxRect(L, 0, w, T), dest, wxRect(t.x + x, t.y, w, T), threshold);
        if (B > 0)
            Blit(src, wxRect(L, bh - B, w, B), dest, wxRect(t.x + x, t.y + t.height - B, w, B), threshold);
    }
    for (int y = T; y < t.height - B; y += tileH)
    {
        const int h = std::min(tileH, t.height - y - B);
        if (L > 0)
            Blit(src, wxRect(0, T, L, h), dest, wxRect(t.x, t.y + y, L, h), threshold);
        if (R > 0)
            Blit(src, wxRect(bw - R, T, R, h), dest, wxRect(t.x + t.width - R, t.y + y, R, h), threshold);
    }
    for (int x = L; x < t.width - R; x += tileW)
    {
        const int w = std::min(tileW, t.width - x - R);
        for (int y = T; y < t.height - B; y += tileH)
        {
            const int h = std::min(tileH, t.height - y - B);
            Blit(src, wxRect(L, T, w, h), dest, wxRect(t.x + x, t.y + y, w, h), threshold);
        }
    }
}

// The nine slices of a stretched bitmap: corners unscaled, edges and middle scaled.
void DrawStretched(wxBitmap& src, wxBitmap& dest, const wxRect& t, int L, int T, int R, int B, int threshold)
{
    const int bw = src.GetWidth(), bh = src.GetHeight();
    const int cw = bw - L - R, ch = bh - T - B;
    const int midW = t.width - L - R, midH = t.height - T - B;
    if (L > 0)
        Blit(src, wxRect(0, T, L, ch), dest, wxRect(t.x, t.y + T, L, midH), threshold);
    if (R > 0)
        Blit(src, wxRect(bw - R, T, R, ch), dest, wxRect(t.x + t.width - R, t.y + T, R, midH), threshold);
    if (T > 0)
        Blit(src, wxRect(L, 0, cw, T), dest, wxRect(t.x + L, t.y, midW, T), threshold);
    if (B > 0)
        Blit(src, wxRect(L, bh - B, cw, B), dest, wxRect(t.x + L, t.y + t.height - B, midW, B), threshold);
    Blit(src, wxRect(L, T, cw, ch), dest, wxRect(t.x + L, t.y + T, midW, midH), threshold);
}
}   // namespace

wxRect CItem::DrawBitmap(wxBitmap& destBitmap, wxBitmap& srcBitmap, eAlign align, const wxRect& targetArea,
                         wxSize itemSize, bool bClipToTarget)
{
    const wxPoint corner = AlignCoords(align, targetArea, itemSize);
    if (bClipToTarget)
        itemSize = wxSize(std::min(itemSize.x, targetArea.width), std::min(itemSize.y, targetArea.height));
    const wxRect drawn(corner, itemSize);
    if (srcBitmap.IsOk())
        Blit(srcBitmap, wxRect(wxPoint(0, 0), itemSize), destBitmap, drawn, 0);
    return drawn;
}

wxRect CItem::DrawBitmap(wxBitmap* pSrcBitmap, eAlign align, eScaling scaling, wxArrayInt& margins,
                         wxBitmap& destBitmap, wxRect targetArea, int alphaThreshold)
{
    if (!pSrcBitmap || !pSrcBitmap->IsOk())
        return wxRect();
    wxBitmap& src = *pSrcBitmap;
    const int bw = src.GetWidth(), bh = src.GetHeight();
    if (scaling == SCALING_NONE)
    {
        const wxPoint corner = AlignCoords(align, targetArea, wxSize(bw, bh));
        Blit(src, wxRect(0, 0, bw, bh), destBitmap, wxRect(corner, wxSize(bw, bh)), alphaThreshold);
        return targetArea;
    }
    if (scaling == SCALING_UNIFORM)
    {
        const double xRatio = double(targetArea.width) / bw, yRatio = double(targetArea.height) / bh;
        const wxSize size = xRatio <= yRatio ? wxSize(targetArea.width, int(bh * xRatio))
                                             : wxSize(int(bw * yRatio), targetArea.height);
        targetArea = wxRect(AlignCoords(align, targetArea, size), size);
    }
    if (targetArea.GetSize() == wxSize(bw, bh))
    {
        Blit(src, wxRect(0, 0, bw, bh), destBitmap, targetArea, alphaThreshold);
        return targetArea;
    }
    if (margins.size() != 4)
        margins.assign(4, 0);
    margins[0] = std::clamp(margins[0], 0, bw);
    margins[2] = std::clamp(margins[2], 0, bw);
    margins[1] = std::clamp(margins[1], 0, bh);
    margins[3] = std::clamp(margins[3], 0, bh);
    const int L = margins[0], T = margins[1], R = margins[2], B = margins[3];
    const wxRect& t = targetArea;
    if (L > 0 && T > 0)
        Blit(src, wxRect(0, 0, L, T), destBitmap, wxRect(t.x, t.y, L, T), alphaThreshold);
    if (R > 0 && T > 0)
        Blit(src, wxRect(bw - R, 0, R, T), destBitmap, wxRect(t.x + t.width - R, t.y, R, T), alphaThreshold);
    if (L > 0 && B > 0)
        Blit(src, wxRect(0, bh - B, L, B), destBitmap, wxRect(t.x, t.y + t.height - B, L, B), alphaThreshold);
    if (R > 0 && B > 0)
        Blit(src, wxRect(bw - R, bh - B, R, B), destBitmap, wxRect(t.x + t.width - R, t.y + t.height - B, R, B),
             alphaThreshold);
    // Margins that overlap leave no middle: the slices of negative size are skipped by Blit,
    // so nothing outside the bitmap or the target is read or written.
    if (scaling == SCALING_TILE)
        DrawTiled(src, destBitmap, t, L, T, R, B, alphaThreshold);
    else
        DrawStretched(src, destBitmap, t, L, T, R, B, alphaThreshold);
    return targetArea;
}

wxSize CItem::GetElementSize(CSkin* pSkin, AppearanceItem* pAppearance, wxString strText)
{
    if (!pSkin || !pAppearance || pAppearance->element.empty())
        return wxSize(0, 0);
    CElement* element = pSkin->GetElement(pAppearance->element);
    if (!element)
    {
        CLog::MessageArgs("CItem::GetItemSize(): Unable to find the element \"%s\"", pAppearance->element);
        return wxSize(0, 0);
    }
    if (IElementTextable* text = dynamic_cast<IElementTextable*>(element))
        return text->CalculateTextSize(strText, pAppearance);
    if (CElementBitmap* bitmapElement = dynamic_cast<CElementBitmap*>(element))
    {
        wxBitmap* bitmap = bitmapElement->HasBitmap(0) ? bitmapElement->GetBitmap(0) : nullptr;
        if (!bitmap)
        {
            const long frame = CUtil::ToLong(strText, -1);
            if (frame >= 0 && bitmapElement->HasBitmap(int(frame)))
                bitmap = bitmapElement->GetBitmap(int(frame));
        }
        return bitmap ? bitmap->GetSize() : wxSize(0, 0);
    }
    CLog::MessageArgs("CItem::GetItemSize(): Unsupported element \"%s\"", pAppearance->element);
    return wxSize(0, 0);
}
