#pragma once
// CAttachmentFile: what the editors do with an attachment's file outside the calendars: the
// plain name it goes by, the private copy it is opened from (which CUtil::OpenWithDesktop then
// hands to the desktop's opener), and the small picture an attached photo is shown by.
//
// Nothing an item names is trusted: the name is cut down to one plain file name, the copy to
// open lies in a folder of its own (made by mkdtemp, mode 0700) in a file created there
// exclusively without following links (mode 0600), and the opener gets the copy's path as one
// argument, without a shell. Pictures decode under CImageTools' size limits. GUI thread only.
#include <string>

#include <wx/image.h>
#include <wx/string.h>

class CAttachmentFile
{
public:
    // The attached file's own name: the last piece of the path, up to the first "~" (a stored
    // copy's suffix; "\~" stands for "~"), without control characters, leading dots, dashes
    // and spaces or trailing dots and spaces, at most 120 characters (the end kept). Never
    // empty: "attachment" when nothing is left.
    static wxString PlainName(const wxString& strName);

    // A new folder of the user's own (mode 0700) in the temporary folder; empty (logged) when
    // it cannot be made.
    static wxString MakePrivateFolder();
    // Copies a regular file into a new file at strTo, created exclusively, never through a
    // link, with mode 0600; false (logged) when either side fails, and then strTo is not left.
    [[nodiscard]] static bool CopyExclusive(const wxString& strFrom, const wxString& strTo);

    // The side of a thumbnail for the ThumbnailSize setting: 0 none, 32, 64, 128, 256 (64 for
    // a value outside 0..4).
    static int ThumbnailSide(int setting);
    // The picture scaled down (never up) so that its longer side is at most `side`, keeping
    // its proportions (the shorter side truncated).
    static wxSize ThumbnailSizeOf(const wxSize& picture, int side);
    // Decodes a PNG or JPEG picture file for a thumbnail. IMAGE_OK with the picture; IMAGE_NONE
    // when the file is not a picture of a kind read here (or cannot be read); IMAGE_BROKEN
    // when it is one but too large to decode or cut short. Each failure is logged once.
    enum eImage
    {
        IMAGE_OK,
        IMAGE_NONE,
        IMAGE_BROKEN,
    };
    static eImage LoadPicture(const wxString& strPath, wxImage& image);
    // What stands in for a picture that cannot be shown: a grey frame around a hill and a sun,
    // `side` pixels square.
    static wxImage Placeholder(int side);
    // Whether JPEG bytes end their scan data with the end-of-image mark (a cut file does not).
    static bool IsWholeJpeg(const std::string& bytes);
};
