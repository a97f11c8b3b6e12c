# The model, settings and source libraries build against wxWidgets' base library only and never see
# a GUI header. tosk_check_base_only(<targets...>) makes that a compile error: it puts a folder of
# stand-in headers first on the targets' include path, one for every header of the GUI folders and
# for the toolkit's GUI headers, each holding only an #error that names what was included.
# GTK, GDK and cairo need no stand-ins: their include folders are not on these targets' path.
# A header added to a GUI folder gets its stand-in at the next configure (CONFIGURE_DEPENDS).

set(TOSKAVELIN_GUI_FOLDERS Skins Windows Items Calendar SkinReaders Dialogs Editors Manager Control Shell)

# The toolkit's headers that need a display, as far as the base-only code could reach for them.
set(TOSKAVELIN_WX_GUI_HEADERS
    wx.h app.h window.h toplevel.h frame.h dialog.h panel.h control.h sizer.h menu.h menuitem.h
    taskbar.h msgdlg.h textdlg.h filedlg.h dirdlg.h choicdlg.h button.h stattext.h textctrl.h
    checkbox.h choice.h combobox.h listbox.h listctrl.h treectrl.h notebook.h grid.h wizard.h
    dc.h dcclient.h dcmemory.h dcgraph.h dcbuffer.h graphics.h bitmap.h rawbmp.h image.h icon.h
    iconbndl.h imaglist.h colour.h brush.h pen.h font.h region.h cursor.h display.h settings.h
    clipbrd.h dnd.h dataobj.h tooltip.h caret.h scrolwin.h popupwin.h html/htmlwin.h
    xrc/xmlres.h propgrid/propgrid.h aui/aui.h richtooltip.h notifmsg.h sound.h)

function(tosk_check_base_only)
    set(guard ${CMAKE_BINARY_DIR}/base-only-guard)
    file(REMOVE_RECURSE ${guard})
    set(globs)
    foreach(folder ${TOSKAVELIN_GUI_FOLDERS})
        list(APPEND globs ${CMAKE_SOURCE_DIR}/Application/${folder}/*.h)
    endforeach()
    file(GLOB_RECURSE gui_headers CONFIGURE_DEPENDS ${globs})
    foreach(header ${gui_headers})
        file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${header})
        file(WRITE ${guard}/${rel}
            "#error \"${rel} belongs to a GUI folder: the model, settings and source libraries never include it\"\n")
    endforeach()
    foreach(header ${TOSKAVELIN_WX_GUI_HEADERS})
        file(WRITE ${guard}/wx/${header}
            "#error \"<wx/${header}> needs a display: the model, settings and source libraries use wxWidgets' base library only\"\n")
    endforeach()
    foreach(target ${ARGN})
        target_include_directories(${target} BEFORE PRIVATE ${guard})
    endforeach()
endfunction()
