#pragma once
// CImageTools: the pixel routines of the skins' drawing. Static helpers, GUI thread; the clip
// rectangle is the class's only state.
//
// Bitmaps are 32-bit with alpha, read and written in place, four bytes per pixel in the order
// red, green, blue, alpha. Every bitmap that is composed is premultiplied: a colour c at
// opacity a is stored as ((c * a) >> 8, a), so no colour byte exceeds its alpha. A bitmap is
// premultiplied exactly once, when it enters an element or the drawing path (PreMultiplyAlpha,
// SetAlpha); the blits never convert. Images (wxImage) carry straight colour and an optional
// alpha plane. The toolkit shares the pixels of a bitmap or an image between its copies, so
// drawing into one copy changes them all: draw into a picture made for it (CreateBitmap).
//
// Pixel arithmetic is integer: the product of two bytes is divided by 256 with a shift.
// ImageToolsBlit.cpp holds the blits, ImageToolsFilters.cpp the colour filters, mirroring and
// blur, ImageToolsRotate.cpp the rotated blit, ImageTools.cpp the making of pictures and
// ImageToolsDecode.cpp the decoding of picture files within the pixel budget.

#include <cstdint>
#include <string>

#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxBitmap;
class wxColour;
class wxImage;
class wxInputStream;

class CImageTools
{
public:
    // ---- Composition (premultiplied bitmaps) ---------------------------------------------
    // Composes srcRect of the source over destRect of the destination: the same-size blit when
    // the sizes are equal, else the scaled one, smooth when the setting ScaleQuality is 1.
    // Destination pixels whose alpha is below alphaThreshold are left alone (0 draws
    // everywhere); nothing outside either bitmap or outside the clip rectangle is touched.
    static void AlphaBlit(const wxBitmap& srcImage, const wxRect& srcRect, wxBitmap& destBitmap,
                          const wxRect& destRect, int alphaThreshold);
    // The same-size blit; srcRect and destRect have the same size (the destination's is used).
    static void AlphaBlitFixed(const wxBitmap& srcImage, const wxRect& srcRect, wxBitmap& destBitmap,
                               const wxRect& destRect, int alphaThreshold);
    // The scaled blit: quality 4 samples bilinearly (edge pixels of the source rectangle repeat past it,
    // every other value takes the nearest pixel.
    static void AlphaBlitScaled(const wxBitmap& srcImage, const wxRect& srcRect, wxBitmap& destBitmap,
                                const wxRect& destRect, int alphaThreshold, int quality);
    // The same for straight-colour images; both need an alpha plane.
    static void AlphaBlitFixed(const wxImage& srcImage, const wxRect& srcRect, wxImage& destBitmap,
                               const wxRect& destRect, int alphaThreshold);
    static void AlphaBlitScaled(const wxImage& srcImage, const wxRect& srcRect, wxImage& destBitmap,
                                const wxRect& destRect, int alphaThreshold, int quality);

    // Brings a straight-colour bitmap into premultiplied form in place.
    static void PreMultiplyAlpha(wxBitmap& bitmap);
    // The shape of a 32-bit bitmap: the pixels whose alpha is at least the threshold, as
    // rectangles that do not overlap, row by row with rows of the same runs joined into one
    // band (empty for a bitmap without alpha pixels). The window shape is made of them.
    static std::vector<wxRect> ShapeRectangles(const wxBitmap& bitmap, int alphaThreshold);
    // The red channel of alpha becomes the alpha of image, its colour premultiplied by it.
    // Pixels of image that alpha does not cover are left alone.
    static void SetAlpha(wxBitmap& image, const wxBitmap& alpha);
    // The red channel of a 32-bit bitmap as a coverage mask, one byte a pixel in rows of its
    // width (empty without pixel access): what SetAlpha reads, in a quarter of the memory.
    static std::vector<unsigned char> Coverage(const wxBitmap& alpha);
    // Composes a coverage mask of size pixels, tinted with the colour's red, green and blue,
    // over the destination at destPos: the pixels AlphaBlitFixed gives for a bitmap filled with
    // the colour whose alpha SetAlpha set from the mask, with every pixel drawn (threshold 0).
    static void TintBlit(const std::vector<unsigned char>& coverage, const wxSize& size, const wxColour& colour,
                         wxBitmap& destBitmap, const wxPoint& destPos);

    // Every blit but the rotated one writes only inside the clip rectangle; an empty rectangle
    // switches clipping off. The caller sets it for a group of drawing calls and empties it after.
    static void SetClipRect(const wxRect& rect);
    static const wxRect& GetClipRect();

    // Draws srcBitmap turned by angle (radians; positive turns clockwise on the screen) about
    // cor (source coordinates) so that cor lands on pos of destBitmap; quality 4 samples
    // smoothly. Returns the box the turned source covers in the destination, whether or not it
    // lies inside. Ignores the clip rectangle.
    static wxRect RotateBlit(double angle, const wxBitmap& srcBitmap, const wxPoint& cor, wxBitmap& destBitmap,
                             const wxPoint& pos, int quality);

    // ---- Colour filters, mirroring and blur (images) -------------------------------------
    // Filters every pixel's colour as ChangeColor does; alpha is kept.
    static void ChangeImage(wxImage& image, double hue, double saturation, double value, double brightness,
                            double contrast);
    // The colour with hue, saturation and value, then contrast and brightness adjusted; the
    // alpha is kept. Saturation, value, brightness and contrast are clamped to -1 to 1; the
    // hue is in turns and is not clamped.
    static wxColour ChangeColor(const wxColour& colour, double hue, double saturation, double value, double brightness,
                                double contrast);
    // Scales every alpha byte by dValue (clamped to 0..255). The image's pixel data is shared
    // by its copies, so they all change.
    static void MultiplyAlpha(double dValue, const wxImage& srcImage);
    // Inverts every colour byte; alpha is kept. Shared pixel data changes as above.
    static void Invert(const wxImage& srcImage);
    // A new image (the caller deletes it) mirrored left to right when horizontally is true,
    // else top to bottom. It always has an alpha plane (opaque where the source has none);
    // empty when it cannot get pixel data.
    static wxImage* Mirror(bool horizontally, const wxImage& srcImage);
    // A box blur of width 2 * radius + 1 across and down the colour plane, edge pixels
    // repeating; alpha is kept. The result is left in image and returned.
    static wxImage Blur(int radius, wxImage& image);

    // ---- Decoding picture files (ImageToolsDecode.cpp) -------------------------------------
    // Every picture the program decodes from a file, a download or a calendar goes through
    // these: its size is read from its header first, and a picture of more than
    // c_MaxPicturePixels pixels (all its frames together) or from more than c_MaxPictureFile
    // bytes is refused with a log line naming it before anything is decoded. Read are PNG,
    // JPEG, BMP, ICO and CUR, and GIF; a file of another kind is not decoded at all. type is
    // the kind the caller expects (wxBITMAP_TYPE_ANY: whatever the header says). False when the
    // picture is refused (logged) or does not decode (left to the caller to report).
    static constexpr uint64_t c_MaxPicturePixels = 64000000;
    static constexpr size_t c_MaxPictureFile = 64 * 1024 * 1024;
    static bool DecodePicture(wxInputStream& stream, int type, const wxString& strName, wxImage& image);
    static bool DecodePicture(const void* data, size_t size, int type, const wxString& strName, wxImage& image);
    // The kind (a wxBitmapType) and size a picture's header declares: the pixels of every
    // image it holds together, and the width and height of the largest; false when the header
    // is not one read here or is cut short.
    static bool MeasurePicture(const std::string& bytes, int& type, uint64_t& pixels, int& width, int& height);

    // ---- Pictures ------------------------------------------------------------------------
    // A 32-bit bitmap of w x h pixels, each (0, 0, 0, alpha); invalid when a size is 0 or less
    // or the toolkit refuses it.
    static wxBitmap CreateBitmap(int w, int h, int alpha);
    // A black image of w x h with an alpha plane filled with alpha; invalid as above.
    static wxImage CreateImage(int w, int h, int alpha);
    // A deep copy: a colour plane of its own and, when the source has one, an alpha plane.
    static wxImage CopyImage(const wxImage& source);
    // What the screen shows in rect, as a 32-bit bitmap of its size. Needs a display.
    static wxBitmap CopyDesktop(const wxRect& rect);
    // Scales the image in place for the display scale (left alone at exactly 1).
    static void RescaleForDPI(wxImage& img);
    // A built-in image from "res/" in the resource archive, the "-dark." variant first on a
    // dark theme (else the image itself, inverted when invertForDarkMode is true), scaled for
    // the display and mirrored in a right-to-left layout (mirror has no effect). Empty when the
    // image or the archive is missing.
    static wxImage LoadImageFromResources(const wxString& strName, bool mirror, bool invertForDarkMode);
    // The same as a 32-bit bitmap in straight colour: premultiply it before composing it.
    static wxBitmap LoadBitmapFromResources(const wxString& strName, bool mirror, bool invertForDarkMode);

    // ---- Debugging aids ------------------------------------------------------------------
    // Frames r one pixel wide in color (opaque); writes nothing outside the bitmap.
    static void AddRectangle(wxRect r, wxColour color, wxBitmap& bitmap);
    // One debug line per row: "RRGGBBAA " for each pixel.
    static void DumpBitmap(wxBitmap& srcImage);
    // One debug line per row: "RR GG BB AA  " for each pixel.
    static void DumpToLog(wxBitmap& bitmap);

private:
    static wxRect c_ClipRect;   // empty: nothing is clipped
};
