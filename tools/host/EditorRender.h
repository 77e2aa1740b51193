#pragma once
// Pictures of a plug-in's editor, opened through the plug-in's road as a host opens it.
//
// Headless: the editor opens on a parent that is no window, with no X server within reach (the
// host hides DISPLAY while it runs), so its frame draws into memory; after a few idle turns the
// back buffer is the picture. In a window: the editor opens in a top-level window of the host on
// the X server at DISPLAY, the host turns its loop until the window shows what the editor drew,
// and the picture is what the screen shows.
//
// The module's clock is its own: between idle turns the host lets real time pass, so that the
// module's interface timers (the 25 ms idle list, the 10 ms X pump) come due.

#include "HostedPlugin.h"
#include "PngWriter.h"

#include "gui/PixelBufferDesc.h"

#include <string>

namespace host
{

struct EditorPictureReport
{
    int width = 0;
    int height = 0;
};

// The back buffer of the open editor behind the road (the host is built from the module's
// sources); no pixels when it has none.
PixelBufferDesc editorBackBuffer(IHostedEditor& editor);

// Opens the editor headless, idles it a few turns and takes what it drew; closes it again. False
// with a message.
bool pictureHeadless(IHostedEditor& editor, RgbaPicture* picture, std::string* error);

// Renders the editor to a PNG file; false with a message. The plug-in is idle meanwhile.
bool renderEditorPicture(IHostedPlugin& plugin, bool inWindow, const std::string& path,
                         EditorPictureReport* report, std::string* error);

} // namespace host
