#pragma once
// What another program drags onto a window: a list of files or one block of text.

#include <string>
#include <vector>

namespace Os
{

struct DragPayload
{
    enum Kind
    {
        kFiles = 0,
        kText = 1,
        kNone = -1, // neither files nor text
    };
    Kind kind = kNone;
    std::vector<std::string> files; // absolute paths, UTF-8
    std::string text;               // UTF-8
};

// The local paths of a text/uri-list: one URI a line, lines starting with '#' skipped, only
// file: URIs of this machine (no host, or "localhost"), percent escapes decoded. Others are
// left out.
std::vector<std::string> pathsFromUriList(const std::string& uriList);

} // namespace Os
