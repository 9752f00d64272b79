#pragma once
// Opens a user's media file for reading with FFmpeg's file protocol only.
//
// FFmpeg follows whatever protocol a path names ("concat:a|b", "http://…", "subfile,…:",
// "pipe:", "tcp:"…), and demuxers that read playlists or references open further addresses with
// the same freedom. A file the user picked is a local file, so nothing but "file" is allowed, for
// nested opens too (the whitelist travels with the opened context). A path that names another
// protocol is refused before FFmpeg sees it, with AVERROR_PROTOCOL_NOT_FOUND, so the caller's
// message can say why.
//
// Header-only: every media module already links libavformat. Any thread.
#include <string_view>

extern "C" {
#include <libavformat/avformat.h>
}

namespace kn {

// True when FFmpeg would read `path` through a protocol other than "file": a scheme of letters,
// digits, '+', '-' or '.' followed by ':', or FFmpeg's "subfile," option form.
inline bool NamesOtherProtocol(std::string_view path) {
    static constexpr std::string_view kSchemeChars =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.";
    if (path.rfind("subfile,", 0) == 0) return true;
    const size_t length = path.find_first_not_of(kSchemeChars);
    if (length == std::string_view::npos || length == 0 || path[length] != ':') return false;
    return path.substr(0, length) != "file";
}

// avformat_open_input for a local file; returns its result (AVERROR_PROTOCOL_NOT_FOUND for a
// path that names another protocol). `*format` must be null, as avformat_open_input wants it.
inline int OpenLocalMediaInput(AVFormatContext** format, const char* path) {
    if (path == nullptr || NamesOtherProtocol(path)) return AVERROR_PROTOCOL_NOT_FOUND;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int rc = avformat_open_input(format, path, nullptr, &options);
    av_dict_free(&options);
    return rc;
}

}  // namespace kn
