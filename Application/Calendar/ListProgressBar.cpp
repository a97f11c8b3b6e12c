/*
 * Draws a row's progress bar by laying the image out from the origin, then scaling and shifting
 * the resulting rectangle.
 */
#include "Application/Calendar/ListProgressBar.h"

#include "Application/Items/ItemImage.h"

void CListProgressBar::Draw(CItemImage& image, const wxRect& rowRect, double share, wxBitmap& destBitmap)
{
    image.Create(false);
    image.CalculateWidth();
    image.CalculateHeight();
    image.CalculateX(rowRect.width, nullptr);
    image.CalculateY(rowRect.height, nullptr);
    image.Initialize(rowRect.GetSize());
    wxRect bar = image.GetItemRect();
    // The fraction is dropped: 50 pixels at 0.25 become 12.
    bar.width = static_cast<int>(bar.width * share);
    bar.Offset(rowRect.GetTopLeft());
    image.SetItemRect(bar);
    image.Draw(destBitmap);
}
