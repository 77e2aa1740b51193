#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Os
{

// Starting other programs. Programs are always started from an argument vector, never through
// a shell, so no text a caller passes can become a command of its own.

// Splits a command line the way Windows programs split theirs: blanks separate arguments,
// double quotes group them, and backslashes escape quotes only (2n backslashes before a quote
// give n and open or close a quote; 2n+1 give n and a literal quote).
std::vector<std::string> splitCommandLine(const std::string& commandLine);

// Starts the program argv[0] (looked up on PATH when it holds no '/') with the caller's
// environment and folder, without waiting for it. False when it could not be started.
// Children that have ended are reaped on later starts and when the module unloads.
bool startProcess(const std::vector<std::string>& argv);

// Runs the program to its end, collecting what it writes to its standard output. Returns its
// exit status (0..255), or -1 when it could not be started or did not end normally.
int runProcess(const std::vector<std::string>& argv, std::string* output);

// True when a program of that name can be started (an executable on PATH, or the path itself).
bool programExists(const std::string& name);

// Opens a file, a folder or an http(s) address with the desktop's default handler (xdg-open).
// Other address schemes are refused; a relative path is made absolute first. False when the
// target was refused or the handler could not be started.
bool openWithDesktop(const std::string& target);

// Empty while there is a program to open the target with; otherwise why not, in words for the
// user. An http(s) address is told as a web page, any other target as a folder: the folders are
// the paths we open.
std::string whyNothingOpens(const std::string& target);

// Tests replace process starts with a function that sees the argument vector and answers as
// startProcess would; an empty function restores real starts.
using ProcessStartHook = std::function<bool(const std::vector<std::string>& argv)>;
void setProcessStartHook(ProcessStartHook hook);

} // namespace Os
