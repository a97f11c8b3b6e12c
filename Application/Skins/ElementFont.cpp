/*
 * Draws a font element's text onto bitmaps and measures it, by one of two routes picked by the
 * configured renderer. Both convert the letter case first, and WorkGeometry gives both the same
 * margins for blur, effect offset and border. The device-context route composes a text once, as
 * plain coverage or as a picture with its effect, keeps it in a cache and blends that on later
 * calls. The graphics-context route draws into a fresh transparent layer on each call. Font,
 * layouts, measuring contexts, sizes and composed texts are made on first use and derive from the
 * fields, so Set drops them all together.
 */
#include "Application/Skins/ElementFont.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <gdk/gdk.h>
#include <pango/pangocairo.h>
#include <wx/dcmemory.h>
#include <wx/fontutil.h>
#include <wx/graphics.h>
#include <wx/image.h>
#include <wx/rawbmp.h>

#include "Application/Core/Log.h"
#include "Application/Model/Util.h"
#include "Application/Settings/Config.h"
#include "Application/Skins/Appearance.h"
#include "Application/Skins/ImageTools.h"
#include "Application/Skins/Skin.h"
#include "Application/Skins/SkinContext.h"

namespace
{
// Zero selects measuring and drawing through the device context, any other value the graphics
// context. Without a configuration the answer is zero.
int FontRenderer()
{
    const CConfig* config = CSkinContext::Get().GetConfig();
    return config ? config->FontRenderer.GetValue() : 0;
}

// Every pixel of the bitmap becomes the colour, opaque: the coverage comes from the mask.
void Fill(wxBitmap& bitmap, const wxColour& colour)
{
    wxAlphaPixelData data(bitmap);
    // The pixel data tests false when the bitmap's pixels cannot be accessed; the bitmap then
    // stays as it was.
    if (!data)
        return;
    wxAlphaPixelData::Iterator row(data);
    for (int y = 0; y < bitmap.GetHeight(); ++y)
    {
        wxAlphaPixelData::Iterator p = row;
        for (int x = 0; x < bitmap.GetWidth(); ++x, ++p)
        {
            p.Red() = colour.Red();
            p.Green() = colour.Green();
            p.Blue() = colour.Blue();
            p.Alpha() = 255;
        }
        // The inner loop advances a copy, so the row iterator still stands at the first column
        // when it moves down.
        row.OffsetY(data, 1);
    }
}

// An opacity written as a colour: drawn on a black mask, alpha 128 becomes (128, 128, 128), and
// the red byte alone can later be read back as coverage.
wxColour Grey(unsigned char level)
{
    return wxColour(level, level, level);
}

// The four places of a border around the point, in drawing order.
const wxPoint c_Border[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

// Without a skin the name is parsed as a colour value, so named colours of a skin are looked up
// only when one is given.
wxColour ColourOf(CSkin* pSkin, const wxString& name)
{
    return pSkin ? pSkin->GetColor(name) : CUtil::ParseColor(name);
}

// The font as the toolkit's Cairo contexts lay text out in it: grown by the screen's resolution
// (as a desktop scaled to 200 % sets it) over 96, read when such a context is made. None
// without a resolution.
wxFont ToolkitFont(const wxFont& font)
{
    // A resolution of 192 gives the factor 2.0, so a 10 point font is laid out at 20. With no
    // screen, or a resolution that is not set (-1), the result is an invalid font, which callers
    // must test with IsOk before using its description.
    GdkScreen* screen = gdk_screen_get_default();
    const double resolution = screen ? gdk_screen_get_resolution(screen) : -1;
    return resolution > 0 ? font.Scaled(float(resolution / 96.0)) : wxFont();
}

// A picture of opaque pixels as the toolkit's memory device context draws on a 32-bit bitmap:
// the same Cairo image surface and a context in the same state (checked against the toolkit's
// drawing in FontElementTest), without the copies of the pixels into and out of a bitmap.
class CWorkSurface
{
public:
    CWorkSurface(const wxSize& size, const wxColour& fill)
        : m_Surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size.x, size.y))
    {
        // On an early return the context stays null and the size zero, so IsOk is false. Cairo
        // hands back an error surface rather than null, which the destructor can still destroy.
        if (size.x <= 0 || size.y <= 0 || cairo_surface_status(m_Surface) != CAIRO_STATUS_SUCCESS)
            return;
        // The top byte is alpha. At 255 premultiplied and straight colour are the same, so the
        // fill needs no scaling: (255, 128, 0) becomes 0xFFFF8000.
        const uint32_t pixel = 0xFF000000u | uint32_t(fill.Red()) << 16 | uint32_t(fill.Green()) << 8 | fill.Blue();
        for (int y = 0; y < size.y; ++y)
            std::fill_n(Row(y), size.x, pixel);
        // Cairo has to be told that the pixels were written behind its back, before anything is
        // drawn on them.
        cairo_surface_mark_dirty(m_Surface);
        m_Context = cairo_create(m_Surface);
        m_Size = size;
    }
    ~CWorkSurface()
    {
        if (m_Context)
            cairo_destroy(m_Context);
        cairo_surface_destroy(m_Surface);
    }
    // The object owns the surface and the context, and a copy would release both a second time.
    CWorkSurface(const CWorkSurface&) = delete;
    CWorkSurface& operator=(const CWorkSurface&) = delete;

    // Cairo keeps the first error in the context's status, so this also turns false when a later
    // drawing call fails.
    bool IsOk() const { return m_Context && cairo_status(m_Context) == CAIRO_STATUS_SUCCESS; }
    cairo_t* Context() const { return m_Context; }
    // Makes what was drawn readable in the rows.
    void Flush() const { cairo_surface_flush(m_Surface); }
    // A row of pixels, 0xAARRGGBB each.
    uint32_t* Row(int y) const
    {
        // The stride counts bytes and may exceed four times the width, so the offset is added to
        // the byte pointer before the cast to pixels.
        return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(m_Surface) +
                                           static_cast<std::ptrdiff_t>(y) * cairo_image_surface_get_stride(m_Surface));
    }
    // The red byte of every pixel, in rows of the width: what CImageTools::Coverage reads.
    std::vector<unsigned char> Red() const
    {
        // Cairo may hold back drawing; without the flush the rows could lack the latest text.
        Flush();
        std::vector<unsigned char> red(static_cast<size_t>(m_Size.x) * static_cast<size_t>(m_Size.y));
        unsigned char* out = red.data();
        for (int y = 0; y < m_Size.y; ++y)
        {
            const uint32_t* p = Row(y);
            for (int x = 0; x < m_Size.x; ++x)
                *out++ = static_cast<unsigned char>(p[x] >> 16);
        }
        return red;
    }
    // Blurs the colour as CImageTools::Blur blurs an image of it.
    void Blur(int radius)
    {
        // Goes through a three-byte RGB image, because that is what the blur works on. Alpha is
        // left out and written back as 255, so the surface stays opaque.
        Flush();
        wxImage image(m_Size.x, m_Size.y, false);
        unsigned char* rgb = image.GetData();
        for (int y = 0; y < m_Size.y; ++y)
            for (const uint32_t* p = Row(y); p != Row(y) + m_Size.x; ++p, rgb += 3)
            {
                rgb[0] = static_cast<unsigned char>(*p >> 16);
                rgb[1] = static_cast<unsigned char>(*p >> 8);
                rgb[2] = static_cast<unsigned char>(*p);
            }
        CImageTools::Blur(radius, image);
        // The pointer has run to the end of the buffer, and the blur works on the image itself, so
        // the start is fetched again.
        rgb = image.GetData();
        for (int y = 0; y < m_Size.y; ++y)
            for (uint32_t* p = Row(y); p != Row(y) + m_Size.x; ++p, rgb += 3)
                *p = 0xFF000000u | uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
        cairo_surface_mark_dirty(m_Surface);
    }

private:
    cairo_surface_t* m_Surface;
    cairo_t* m_Context = nullptr;
    // Set last in the constructor, so it is non-zero only for a surface that also got its context.
    wxSize m_Size;
};
}   // namespace

CElementFont::CElementFont(const wxString& strID) : CElement(strID)
{
}

CElementFont::~CElementFont() = default;

// Builds the font on first use and keeps it until Set drops it. The reference is good only until
// then, which is why DrawText works on a copy.
const wxFont& CElementFont::GetFont()
{
    if (!m_Font)
    {
        wxString face = m_Face;
        if (const CConfig* config = CSkinContext::Get().GetConfig())
        {
            // A face chosen by the user replaces the element's own; an empty setting leaves m_Face
            // in force. It is read when the font is built, not on each call.
            const wxString userFace = config->FontFace.Get("", "");
            if (!userFace.empty())
                face = userFace;
        }
        m_Font = std::make_unique<wxFont>(m_Size, static_cast<wxFontFamily>(m_Family),
                                          static_cast<wxFontStyle>(m_Style), static_cast<wxFontWeight>(m_Weight),
                                          m_Underlined, face, static_cast<wxFontEncoding>(m_Encoding));
    }
    return *m_Font;
}

wxString CElementFont::ConvertTextCase(const wxString& text) const
{
    switch (m_UpperCase)
    {
    case UPPER:
        return text.Upper();
    case LOWER:
        return text.Lower();
    case CAPITALIZE:
        if (text.empty())
            return text;
        // Only the first character is raised and all others are lowered: "new YORK" becomes "New
        // york".
        return text.Left(1).Upper() + text.Mid(1).Lower();
    case TITLECASE:
    {
        wxString result;
        wxUniChar previous = ' ';
        for (size_t i = 0; i < text.length(); ++i)
        {
            const wxString ch(text[i]);
            // A word starts at the beginning of the text or after a space or tab, and nothing
            // else: "new-york CITY" becomes "New-york City".
            const bool starts = i == 0 || previous == ' ' || previous == '\t';
            result += starts ? ch.Upper() : ch.Lower();
            previous = text[i];
        }
        return result;
    }
    // Set casts whatever number it reads to the enumeration, so unknown values also end up here
    // and leave the text unchanged.
    default:
        return text;
    }
}

// Layouts are GObjects with a reference count, so their owning pointers give up a reference
// instead of deleting.
void CElementFont::LayoutUnref::operator()(_PangoLayout* layout) const
{
    g_object_unref(layout);
}

wxSize CElementFont::CalculateTextSizeDC(const wxString& text)
{
    // The device context and the layout are made together, once. The layout carries the font, so
    // dropping one without the other would go on measuring with an old font or lose the quicker
    // path.
    if (!m_MeasuringDC)
    {
        m_MeasuringDC = std::make_unique<wxMemoryDC>();
        m_MeasuringDC->SetFont(GetFont());
        // Made as the toolkit's own measuring makes its layout each time. Measured on 800 texts
        // of calendar items: the same sizes in half the time.
        wxGraphicsContext* gc = m_MeasuringDC->GetGraphicsContext();
        auto* cairo = gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
        const wxFont font = ToolkitFont(GetFont());
        if (cairo && font.IsOk())
        {
            m_MeasuringLayout.reset(pango_cairo_create_layout(cairo));
            pango_layout_set_font_description(m_MeasuringLayout.get(), font.GetNativeFontInfo()->description);
        }
    }
    wxCoord width = 0;
    wxCoord height = 0;
    // Without a Cairo context or a usable resolution the toolkit measures for itself, which gives
    // the same kind of size more slowly.
    if (!m_MeasuringLayout)
    {
        m_MeasuringDC->GetTextExtent(text, &width, &height);
        return wxSize(width, height);
    }
    // As the toolkit: nothing for an empty text or one that does not convert.
    const wxScopedCharBuffer utf8 = text.utf8_str();
    if (text.empty() || !utf8)
        return wxSize(0, 0);
    pango_layout_set_text(m_MeasuringLayout.get(), utf8.data(), int(utf8.length()));
    pango_layout_get_pixel_size(m_MeasuringLayout.get(), &width, &height);
    return wxSize(width, height);
}

wxSize CElementFont::CalculateTextSizeGC(const wxString& text)
{
    if (!m_MeasuringGC)
    {
        // The context is made once and owned here. If that fails the pointer stays null, so the
        // next call tries again.
        m_MeasuringGC.reset(wxGraphicsRenderer::GetDefaultRenderer()->CreateMeasuringContext());
        if (!m_MeasuringGC)
        {
            CLog::Error("Failed to create graphics context for text measurement");
            return wxSize(0, 0);
        }
        // The colour has no influence on the extent; the call just demands one.
        m_MeasuringGC->SetFont(GetFont(), *wxBLACK);
    }
    double width = 0;
    double height = 0;
    m_MeasuringGC->GetTextExtent(text, &width, &height);
    // Fractions are rounded up so that the text is not cut: a width of 41.2 gives 42.
    return wxSize(static_cast<int>(std::ceil(width)), static_cast<int>(std::ceil(height)));
}

wxSize CElementFont::CalculateTextSize(const wxString& text, const AppearanceItem* pAppearance)
{
    const wxString converted = ConvertTextCase(text);
    const int renderer = FontRenderer();
    // The two renderers can give different sizes for one text, so a change of renderer empties the
    // cache. So does a full cache: it is cleared as a whole before the next insertion, which keeps
    // it bounded without tracking the age of entries.
    if (renderer != m_MeasuredRenderer || m_Measured.size() >= c_MeasuredTexts)
    {
        m_Measured.clear();
        m_MeasuredRenderer = renderer;
    }
    auto measured = m_Measured.find(converted);
    if (measured == m_Measured.end())
        measured =
            m_Measured.emplace(converted, renderer == 0 ? CalculateTextSizeDC(converted) : CalculateTextSizeGC(converted))
                .first;
    // A copy, because the cache holds the bare text size and the same text may come with another
    // effect. A border adds a pixel on each side, a shadow one to the right and below: 40 x 12
    // becomes 42 x 14 or 41 x 13.
    wxSize size = measured->second;
    if (pAppearance && pAppearance->effect == EFFECT_BORDER)
        size += wxSize(2, 2);
    else if (pAppearance && pAppearance->effect == EFFECT_SHADOW)
        size += wxSize(1, 1);
    return size;
}

// A negative m_Height means not yet measured; Set puts it back to -1 when a font field changes.
int CElementFont::GetHeight()
{
    // The toolkit measures the font on a screen context each time it is asked.
    if (m_Height < 0)
        m_Height = std::abs(GetFont().GetPixelSize().GetHeight());
    return m_Height;
}

// A composed text holds either a picture of four bytes a pixel or a coverage of one byte a pixel:
// at 100 x 20 that is 8000 bytes against 2000 for a coverage read from a surface.
size_t CElementFont::GetComposedBytes() const
{
    size_t bytes = 0;
    for (const auto& [key, text] : m_Composed)
        bytes += text.picture.IsOk() ? static_cast<size_t>(text.picture.GetWidth()) * text.picture.GetHeight() * 4
                                     : text.coverage.size();
    return bytes;
}

// Gives the place of the text inside the work area and the size of that area. A shadow with blur 2
// and offset (3, -1) on a 40 x 12 text gives the text offset (2, 3) and the size 47 x 17.
// Composing, blending and the returned rectangle must all use these same values.
void CElementFont::WorkGeometry(const DrawParams& params, wxPoint& textOffset, wxSize& workSize)
{
    const AppearanceItem& appearance = *params.pAppearance;
    const int blur = appearance.effectBlur;
    const wxPoint offset = appearance.effectOffset;
    // An effect that goes left or up needs room before the text, so a negative offset pushes the
    // text in; a positive one only enlarges the area.
    textOffset = wxPoint(blur + std::max(0, -offset.x), blur + std::max(0, -offset.y));
    if (params.bClipToTarget)
        workSize = params.targetArea.GetSize();
    else
        workSize = params.textSize + wxSize(std::abs(offset.x), std::abs(offset.y)) + wxSize(2 * blur, 2 * blur);
    // The four border copies reach one pixel beyond the text on every side. This is added after
    // the clipped size too, so the area is then two pixels larger than the target each way.
    if (appearance.effect == EFFECT_BORDER)
    {
        textOffset += wxPoint(1, 1);
        workSize += wxSize(2, 2);
    }
}

// Settles colour, underline, case and alignment, hands them to the chosen renderer in one
// DrawParams and returns the work area, margins included. No appearance or an empty text draws
// nothing and gives an empty rectangle.
wxRect CElementFont::DrawText(CSkin* pSkin, wxString text, wxBitmap& destBitmap, const wxRect& targetArea,
                              const AppearanceItem* pAppearance, eLinkState state, bool bClipToTarget)
{
    if (!pAppearance || text.empty())
        return wxRect();

    wxColour color;
    switch (state)
    {
    case LINK_STATE_NORMAL:
    case LINK_STATE_HOVER:
        color = ColourOf(pSkin, pAppearance->linkColor);
        break;
    case LINK_STATE_PRESSED:
    {
        const wxColour link = ColourOf(pSkin, pAppearance->linkColor);
        // A pressed link shows at half brightness and opaque: (200, 100, 50) becomes (100, 50,
        // 25).
        color = wxColour(link.Red() >> 1, link.Green() >> 1, link.Blue() >> 1, 255);
        break;
    }
    default:
        color = ColourOf(pSkin, pAppearance->color);
        break;
    }

    // A hovered or pressed link is underlined for this call only.
    wxFont font = GetFont();
    if ((state == LINK_STATE_HOVER || state == LINK_STATE_PRESSED) && !m_Underlined)
        font.SetUnderlined(true);

    // A piece of a calendar's text keeps to its isolate, and the line to the program's direction.
    const wxString converted = CUtil::BalanceIsolates(ConvertTextCase(text), CSkinContext::Get().IsRightToLeft());
    const wxSize textSize = CalculateTextSize(converted, pAppearance);
    // The parameters point at the local font, so they must not outlive this call.
    const DrawParams params{converted,
                            destBitmap,
                            targetArea,
                            pAppearance,
                            color,
                            ColourOf(pSkin, pAppearance->effectColor),
                            CUtil::AlignCoords(pAppearance->align, targetArea, textSize),
                            textSize,
                            bClipToTarget,
                            &font};
    wxPoint textOffset;
    wxSize workSize;
    WorkGeometry(params, textOffset, workSize);

    wxPoint position;
    // The device-context route returns its own position, which is (0, 0) when nothing could be
    // composed. For the other route it is worked out here: text at (10, 10) with offset (2, 3)
    // gives an area starting at (8, 7).
    if (FontRenderer() == 0)
        position = DrawTextDC(params);
    else
    {
        DrawTextGC(params);
        position = params.textPos - textOffset;
    }
    return wxRect(position, workSize);
}

// Compares what the composed pixels depend on from call to call. The position is left out, so a
// text drawn elsewhere reuses its entry. Font and strike-through are left out as well, which holds
// only because Set empties the cache; a new input to the drawing belongs either here or there.
bool CElementFont::ComposedKey::operator==(const ComposedKey& other) const
{
    return text == other.text && color == other.color && effectColor == other.effectColor && effect == other.effect &&
           blur == other.blur && effectOffset == other.effectOffset && underlined == other.underlined &&
           workSize == other.workSize && textOffset == other.textOffset;
}

// Effect offset, text offset and underline are not hashed. Equal keys still hash alike, as the map
// requires, and keys differing only in those fields are told apart by the comparison.
size_t CElementFont::ComposedKeyHash::operator()(const ComposedKey& key) const
{
    size_t hash = std::hash<wxString>()(key.text);
    for (const size_t part : {size_t(key.color), size_t(key.effectColor), size_t(key.effect), size_t(key.blur),
                              size_t(key.workSize.x), size_t(key.workSize.y)})
        hash = hash * 31 + part;
    return hash;
}

// Looks the text up, composes it if it is new, and blends it at the aligned position. The cached
// part knows nothing of the destination.
wxPoint CElementFont::DrawTextDC(const DrawParams& params)
{
    wxPoint textOffset;
    wxSize workSize;
    WorkGeometry(params, textOffset, workSize);
    const AppearanceItem& appearance = *params.pAppearance;
    const wxPoint position =
        CUtil::AlignCoords(appearance.align, params.targetArea, params.textSize) - textOffset;
    ComposedKey key{params.text,
                    params.color.GetRGBA(),
                    params.effectColor.GetRGBA(),
                    static_cast<int>(appearance.effect),
                    appearance.effectBlur,
                    appearance.effectOffset,
                    params.font->GetUnderlined(),
                    workSize,
                    textOffset};
    auto composed = m_Composed.find(key);
    ComposedText uncached;   // a picture too large to keep
    if (composed == m_Composed.end())
    {
        // The surfaces are tried first; they refuse what they cannot draw as the toolkit does, and
        // then the bitmaps take over. If both fail nothing is drawn or cached.
        if (!ComposeOnSurfaces(params, textOffset, workSize, uncached) &&
            !ComposeOnBitmaps(params, textOffset, workSize, uncached))
            return wxPoint(0, 0);
        const size_t pixels = static_cast<size_t>(workSize.x) * static_cast<size_t>(workSize.y);
        // The budget counts pixels of work area, whether an entry is a picture or a coverage. When
        // the new text would exceed it, all entries go at once.
        if (m_ComposedPixelCount + pixels > c_ComposedPixels)
        {
            m_Composed.clear();
            m_ComposedPixelCount = 0;
            // Clearing may invalidate the old end iterator, and the choice between cached and
            // uncached text below compares against it.
            composed = m_Composed.end();
        }
        // A text larger than the whole budget is drawn from the local copy and composed anew next
        // time.
        if (pixels <= c_ComposedPixels)
        {
            composed = m_Composed.emplace(std::move(key), std::move(uncached)).first;
            m_ComposedPixelCount += pixels;
        }
    }
    // The reference stays good to the end of the call because nothing is inserted or cleared after
    // this.
    const ComposedText& text = composed != m_Composed.end() ? composed->second : uncached;
    if (text.picture.IsOk())
        CImageTools::AlphaBlit(text.picture, wxRect(wxPoint(0, 0), workSize), params.destBitmap,
                               wxRect(position, workSize), 0);
    else
        CImageTools::TintBlit(text.coverage, workSize, params.color, params.destBitmap, position);
    return position;
}

// Composes with the toolkit's own drawing, which also copes with line breaks and strike-through.
// Colour and opacity are drawn separately: one opaque bitmap holds the colours, a grey mask says
// how much of them shows.
bool CElementFont::ComposeOnBitmaps(const DrawParams& params, const wxPoint& textOffset, const wxSize& workSize,
                                    ComposedText& text)
{
    const AppearanceItem& appearance = *params.pAppearance;
    const bool effect = appearance.effect == EFFECT_SHADOW || appearance.effect == EFFECT_BORDER;
    const wxPoint offset = appearance.effectOffset;

    // Without an effect the text colour is everywhere, so the mask alone makes the picture.
    wxBitmap colour = effect ? CImageTools::CreateBitmap(workSize.x, workSize.y, 255) : wxBitmap();
    wxBitmap mask = CImageTools::CreateBitmap(workSize.x, workSize.y, 255);
    if ((effect && !colour.IsOk()) || !mask.IsOk())
    {
        CLog::WarningArgs("Bitmap creation failed. Unable to draw the text '%s'.", params.text);
        return false;
    }

    wxMemoryDC dc;
    dc.SetFont(*params.font);
    auto inColour = [&dc](const wxColour& c) {
        // Alpha is dropped here because opacity goes into the mask; drawn into both it would count
        // twice. The pen is set for the strike-through line.
        const wxColour opaque(c.Red(), c.Green(), c.Blue());
        dc.SetTextForeground(opaque);
        dc.SetPen(wxPen(opaque, 1));
    };

    // The colour: the effect's, with the text in its own colour on it.
    if (effect)
    {
        Fill(colour, params.effectColor);
        dc.SelectObject(colour);
        inColour(params.color);
        DrawSingleText(dc, params.text, textOffset, params.textSize);
        // The bitmap has to leave the device context before its pixels are read or it is used
        // elsewhere.
        dc.SelectObject(wxNullBitmap);
    }

    // The mask: the effect's coverage at the effect's opacity, blurred, then the text's on top.
    if (effect)
    {
        dc.SelectObject(mask);
        inColour(Grey(params.effectColor.Alpha()));
        const wxPoint at = textOffset + offset;
        if (appearance.effect == EFFECT_SHADOW)
            DrawSingleText(dc, params.text, at, params.textSize);
        else
            for (const wxPoint& step : c_Border)
                DrawSingleText(dc, params.text, at + step, params.textSize);
        dc.SelectObject(wxNullBitmap);
        // The blur comes between effect and text, so that it softens the effect and leaves the
        // letters sharp.
        if (appearance.effectBlur > 0)
        {
            wxImage image = mask.ConvertToImage();
            CImageTools::Blur(appearance.effectBlur, image);
            mask = wxBitmap(image, 32);
        }
    }
    // Grey drawn opaquely replaces what lies beneath: inside a letter of alpha 128 over a shadow
    // of 255 the mask becomes 128, so the shadow does not show through as extra opacity.
    dc.SelectObject(mask);
    inColour(Grey(params.color.Alpha()));
    DrawSingleText(dc, params.text, textOffset, params.textSize);
    dc.SelectObject(wxNullBitmap);

    if (effect)
    {
        CImageTools::SetAlpha(colour, mask);
        text.picture = colour;
    }
    else
        text.coverage = CImageTools::Coverage(mask);
    return true;
}

// Does the work of ComposeOnBitmaps directly on Cairo surfaces. False means that nothing was
// stored in the result, and the caller goes on to the bitmaps.
bool CElementFont::ComposeOnSurfaces(const DrawParams& params, const wxPoint& textOffset, const wxSize& workSize,
                                     ComposedText& text)
{
    // The toolkit draws a text of several lines line by line, and the strike-through with its pen.
    if (m_StrikeThrough || params.text.find('\n') != wxString::npos)
        return false;
    const wxFont font = ToolkitFont(*params.font);
    if (!font.IsOk())
        return false;
    const AppearanceItem& appearance = *params.pAppearance;
    const bool effect = appearance.effect == EFFECT_SHADOW || appearance.effect == EFFECT_BORDER;
    // Black is zero coverage, so whatever is not drawn on stays transparent.
    CWorkSurface mask(workSize, wxColour(0, 0, 0));
    std::unique_ptr<CWorkSurface> colour;
    if (effect)
        colour = std::make_unique<CWorkSurface>(workSize, params.effectColor);
    // A size that is zero or negative also ends here, since such a surface gets no context.
    if (!mask.IsOk() || (colour && !colour->IsOk()))
        return false;
    const wxColour textColour(params.color.Red(), params.color.Green(), params.color.Blue());

    // As on the toolkit's path: the colour is the effect's with the text on it; the mask the
    // effect's coverage at its opacity, blurred, and the text's on top.
    if (effect)
    {
        DrawWithLayout(colour->Context(), font, textColour, params.text, textOffset);
        const wxColour effectGrey = Grey(params.effectColor.Alpha());
        const wxPoint at = textOffset + appearance.effectOffset;
        if (appearance.effect == EFFECT_SHADOW)
            DrawWithLayout(mask.Context(), font, effectGrey, params.text, at);
        else
            for (const wxPoint& step : c_Border)
                DrawWithLayout(mask.Context(), font, effectGrey, params.text, at + step);
        if (appearance.effectBlur > 0)
            mask.Blur(appearance.effectBlur);
    }
    DrawWithLayout(mask.Context(), font, Grey(params.color.Alpha()), params.text, textOffset);

    if (!effect)
    {
        text.coverage = mask.Red();
        return true;
    }
    // The colour premultiplied by the mask, as SetAlpha makes it.
    const std::vector<unsigned char> alpha = mask.Red();
    wxBitmap picture = CImageTools::CreateBitmap(workSize.x, workSize.y, 0);
    wxAlphaPixelData data(picture);
    if (!picture.IsOk() || !data)
        return false;
    // The rows are read directly below, so pending drawing must reach them first; Red has already
    // done this for the mask.
    colour->Flush();
    wxAlphaPixelData::Iterator row(data);
    const unsigned char* a = alpha.data();
    for (int y = 0; y < workSize.y; ++y)
    {
        wxAlphaPixelData::Iterator p = row;
        const uint32_t* c = colour->Row(y);
        for (int x = 0; x < workSize.x; ++x, ++p, ++c, ++a)
        {
            // Shifting by 8 divides by 256: colour 200 at alpha 128 gives 25600 >> 8 = 100, and
            // 255 at 255 gives 254. A colour can therefore never exceed its alpha, as
            // premultiplied pixels demand.
            p.Red() = static_cast<unsigned char>((((*c >> 16) & 0xFF) * *a) >> 8);
            p.Green() = static_cast<unsigned char>((((*c >> 8) & 0xFF) * *a) >> 8);
            p.Blue() = static_cast<unsigned char>(((*c & 0xFF) * *a) >> 8);
            p.Alpha() = *a;
        }
        row.OffsetY(data, 1);
    }
    text.picture = picture;
    return true;
}

void CElementFont::DrawTextGC(const DrawParams& params)
{
    // Cairo draws into a transparent layer of the work area, which is then premultiplied and
    // composed: the toolkit hands a selected bitmap's pixels to Cairo as straight colour, so
    // drawing on the (premultiplied) window bitmap itself would leave colour above alpha at
    // every soft edge and shift the pixels it does not touch.
    wxPoint textOffset;
    wxSize workSize;
    WorkGeometry(params, textOffset, workSize);
    // The work area in the destination's coordinates; the finished layer is blended to exactly
    // this rectangle.
    const wxRect work(params.textPos - textOffset, workSize);
    wxBitmap layer = CImageTools::CreateBitmap(workSize.x, workSize.y, 0);
    if (!layer.IsOk())
    {
        CLog::WarningArgs("Bitmap creation failed. Unable to draw the text '%s'.", params.text);
        return;
    }
    wxMemoryDC dc(layer);
    std::unique_ptr<wxGraphicsContext> gc;
    if (dc.IsOk())
        gc.reset(wxGraphicsRenderer::GetCairoRenderer()->CreateContext(dc));
    if (!gc)
    {
        CLog::Error("Failed to create graphics context for text drawing");
        dc.SelectObject(wxNullBitmap);
        return;
    }
    // With the text at x 100 and a text offset of 2 the area starts at 98, so drawing at 100 lands
    // in column 2 of the layer. The clip below is given after this and so is in the destination's
    // coordinates too.
    gc->Translate(-work.x, -work.y);   // the context speaks the destination's coordinates
    if (params.bClipToTarget)
        gc->Clip(params.targetArea.x, params.targetArea.y, params.targetArea.width, params.targetArea.height);
    // The clip rectangle of the image tools applies when the layer is composed.

    const AppearanceItem& appearance = *params.pAppearance;
    const wxPoint at = params.textPos + appearance.effectOffset;
    if (appearance.effect == EFFECT_SHADOW || appearance.effect == EFFECT_BORDER)
    {
        // Colours keep their alpha here, because this context blends them itself and no separate
        // mask is used.
        gc->SetFont(*params.font, params.effectColor);
        gc->SetPen(wxPen(params.effectColor, 1));
        if (appearance.effect == EFFECT_SHADOW)
            DrawSingleText(*gc, params.text, at, params.textSize);
        else
            for (const wxPoint& step : c_Border)
                DrawSingleText(*gc, params.text, at + step, params.textSize);
    }
    gc->SetFont(*params.font, params.color);
    gc->SetPen(wxPen(params.color, 1));
    DrawSingleText(*gc, params.text, params.textPos, params.textSize);
    // The context must finish before the bitmap leaves the device context it draws through, and
    // both before the layer's pixels are read.
    gc.reset();
    dc.SelectObject(wxNullBitmap);

    CImageTools::PreMultiplyAlpha(layer);
    CImageTools::AlphaBlit(layer, wxRect(wxPoint(0, 0), workSize), params.destBitmap, work, 0);
}

// Returns false when the text was not handled, and the caller then has to draw it with the
// toolkit.
bool CElementFont::DrawWithLayout(wxDC& dc, const wxString& text, const wxPoint& pos)
{
    // The toolkit draws a text of several lines line by line.
    if (text.empty() || text.find('\n') != wxString::npos)
        return false;
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    auto* cairo = gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
    if (!cairo)
        return false;
    const wxFont font = ToolkitFont(dc.GetFont());
    if (!font.IsOk())
        return false;
    return DrawWithLayout(cairo, font, dc.GetTextForeground(), text, pos);
}

// One layout serves all contexts and texts, so each call must set everything that may differ from
// the previous one: font, text, attributes and colour.
bool CElementFont::DrawWithLayout(cairo_t* cairo, const wxFont& font, const wxColour& colour, const wxString& text,
                                  const wxPoint& pos)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    if (!utf8)
        return true;   // the toolkit draws nothing either
    if (!m_DrawingLayout)
        m_DrawingLayout.reset(pango_cairo_create_layout(cairo));
    else
        pango_cairo_update_layout(cairo, m_DrawingLayout.get());
    PangoLayout* layout = m_DrawingLayout.get();
    pango_layout_set_font_description(layout, font.GetNativeFontInfo()->description);
    // Setting a text discards the finished line layout. A border draws the same text six times in
    // a row, once for the colour and five times for the mask, so an unchanged text is left alone.
    if (std::strcmp(pango_layout_get_text(layout), utf8.data()) != 0)
        pango_layout_set_text(layout, utf8.data(), int(utf8.length()));
    // Clears the attributes of the previous text; otherwise the underline of a hovered link would
    // stay on the next one.
    pango_layout_set_attributes(layout, nullptr);
    font.GTKSetPangoAttrs(layout);   // underlined, struck through
    cairo_set_source_rgba(cairo, colour.Red() / 255.0, colour.Green() / 255.0, colour.Blue() / 255.0,
                          colour.Alpha() / 255.0);
    // Pango puts the top-left corner of the layout at the current point, not the baseline, which
    // matches the meaning of the position elsewhere here.
    cairo_move_to(cairo, pos.x, pos.y);
    pango_cairo_show_layout(cairo, layout);
    return true;
}

void CElementFont::DrawSingleText(wxDC& dc, const wxString& text, const wxPoint& pos, const wxSize& textSize)
{
    if (!DrawWithLayout(dc, text, pos))
        dc.DrawText(text, pos);
    if (m_StrikeThrough)
    {
        const int y = pos.y + textSize.y / 2;
        dc.DrawLine(pos.x, y, pos.x + textSize.x, y);
    }
}

void CElementFont::DrawSingleText(wxGraphicsContext& gc, const wxString& text, const wxPoint& pos,
                                  const wxSize& textSize)
{
    gc.DrawText(text, pos.x, pos.y);
    if (m_StrikeThrough)
    {
        const double y = pos.y + textSize.y / 2.0;
        gc.StrokeLine(pos.x, y, pos.x + textSize.x, y);
    }
}

// Field names ignore case. Fields not known here go to the base class and return early, so they
// leave the caches in place.
void CElementFont::Set(const wxString& strField, const wxString& strValue)
{
    const wxString field = strField.Lower();
    if (field == "face")
        m_Face = strValue;
    else if (field == "size")
        m_Size = ReadInt(strValue);
    else if (field == "family")
        m_Family = ReadInt(strValue);
    else if (field == "style")
        m_Style = ReadInt(strValue);
    else if (field == "weight")
        m_Weight = ReadInt(strValue);
    else if (field == "underlined")
        m_Underlined = ReadInt(strValue) != 0;
    else if (field == "encoding")
        m_Encoding = ReadInt(strValue);
    else if (field == "uppercase")
        m_UpperCase = static_cast<eUppercase>(ReadInt(strValue));
    else if (field == "strikethrough")
        m_StrikeThrough = ReadInt(strValue) != 0;
    else
    {
        CElement::Set(strField, strValue);
        return;
    }
    // Everything below was made with the old fields. The composed texts and their pixel count must
    // be reset together, or the budget would charge for entries that are gone.
    m_Font.reset();
    m_Height = -1;
    m_MeasuringLayout.reset();
    m_DrawingLayout.reset();
    m_MeasuringDC.reset();
    m_MeasuringGC.reset();
    m_Measured.clear();
    m_Composed.clear();
    m_ComposedPixelCount = 0;
}

// Gives the stored fields, with flags as 1 or 0 so that Set can read them back. The face is the
// element's own, even while a user's face replaces it in GetFont.
wxString CElementFont::Get(const wxString& strField)
{
    const wxString field = strField.Lower();
    if (field == "face")
        return m_Face;
    if (field == "size")
        return wxString::Format("%i", m_Size);
    if (field == "family")
        return wxString::Format("%i", m_Family);
    if (field == "style")
        return wxString::Format("%i", m_Style);
    if (field == "weight")
        return wxString::Format("%i", m_Weight);
    if (field == "underlined")
        return wxString::Format("%i", m_Underlined ? 1 : 0);
    if (field == "encoding")
        return wxString::Format("%i", m_Encoding);
    if (field == "uppercase")
        return wxString::Format("%i", static_cast<int>(m_UpperCase));
    if (field == "strikethrough")
        return wxString::Format("%i", m_StrikeThrough ? 1 : 0);
    return CElement::Get(strField);
}
