#pragma once
// CElementBitmap: an element drawn from an image file: one picture or a strip of frames, with a
// colour filter, an opacity and a rotation, loaded and prepared once on first use and kept as
// premultiplied 32-bit bitmaps (the one place a skin picture is premultiplied).
//
// The frame store: a single picture is entry 0. A strip of n frames keeps entry 0 empty and
// frame k of the strip (from 0) at entry k + 1; with the first frame ignored, strip frame 0 is
// left out and entry 0 stays empty. A strip is horizontal when the image is wider than high.
// A load that fails is reported once and not tried again until a field changes.

#include <memory>
#include <vector>

#include <wx/bitmap.h>

#include "Application/Skins/Element.h"

typedef std::vector<std::unique_ptr<wxBitmap>> CBitmapArray;   // an entry may be empty

class CElementBitmap : public CElement
{
public:
    explicit CElementBitmap(const wxString& strID);
    ~CElementBitmap() override;

    // Called while the element is built, before it is first drawn; the store is not touched.
    void SetFile(const wxString& strFile) { m_File = strFile; }
    void SetFrames(int frames) { m_Frames = frames; }
    void SetOpacity(int opacity) { m_Opacity = opacity; }
    void SetHue(double value) { m_Hue = value; }
    void SetSaturation(double value) { m_Saturation = value; }
    void SetValue(double value) { m_Value = value; }
    void SetBrightness(double value) { m_Brightness = value; }
    void SetContrast(double value) { m_Contrast = value; }
    void SetRotate(double degrees) { m_Rotate = degrees; }
    void IgnoreFirstFrame() { m_IgnoreFirstFrame = true; }
    // The folder a local picture file must really lie in (after its links are resolved): a
    // folder skin's own; empty: anywhere.
    void SetFolder(const wxString& strFolder) { m_Folder = strFolder; }

    // The bitmap of the frame, loading the store on first use; stays the element's until a
    // field is set, the frame is replaced or the element goes. None for an empty entry; a frame
    // outside the store is logged and none.
    virtual wxBitmap* GetBitmap(int frame);
    // Whether the frame holds a bitmap (loading first when the store is empty).
    bool HasBitmap(int frame);
    // Puts a ready bitmap (taken over, used as it is) at the frame; the file is then not loaded.
    void SetBitmap(wxBitmap* pBitmap, int frame);
    // The frame turned by the element's rotation about its centre, or the frame itself when
    // the rotation is exactly 0.
    std::unique_ptr<wxBitmap> Rotate(std::unique_ptr<wxBitmap> pBitmap) const;

    // "file", "opacity", "hue", "saturation", "value", "brightness", "contrast", "frames",
    // "rotate"; setting any of them empties the store.
    void Set(const wxString& strField, const wxString& strValue) override;
    wxString Get(const wxString& strField) override;

protected:
    void ClearBitmaps();

    CBitmapArray m_Bitmaps;
    wxString m_File;           // a location of the toolkit's virtual file system
    int m_Frames = 1;          // below 2: one picture
    bool m_IgnoreFirstFrame = false;
    int m_Opacity = 100;       // percent of the image's alpha
    double m_Hue = 0;
    double m_Saturation = 0;
    double m_Value = 0;
    double m_Brightness = 0;
    double m_Contrast = 0;
    double m_Rotate = 0;       // degrees, clockwise on the screen

private:
    // Fills the store from the file; false (logged) when it cannot.
    bool Load();
    // The image file opened and decoded with the "%L" language placeholder resolved; m_File
    // becomes the location opened.
    bool ReadImage(wxImage& image);

    wxString m_Folder;           // see SetFolder
    bool m_LoadFailed = false;   // reported; not tried again until a field changes
};
