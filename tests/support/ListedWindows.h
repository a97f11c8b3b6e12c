#pragma once
// GUI tests of the built program: a window that a screen script listed ("window x y w h title"
// and the like), and the text that tells a listing in a failure.
#include <string>
#include <vector>

#include <wx/gdicmn.h>

struct ListedWindow
{
    std::string title;   // without " .:. " and what follows
    wxRect rect;
};

// "title x,y wxh; " for each window.
inline std::string DescribeWindows(const std::vector<ListedWindow>& windows)
{
    std::string text;
    for (const ListedWindow& w : windows)
        text += w.title + " " + std::to_string(w.rect.x) + "," + std::to_string(w.rect.y) + " " +
                std::to_string(w.rect.width) + "x" + std::to_string(w.rect.height) + "; ";
    return text;
}
