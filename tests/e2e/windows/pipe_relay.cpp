// Starts a Windows program with its standard input on an anonymous pipe made
// by CreatePipe, as a Windows GUI starts an engine, and copies this process's
// own input into that pipe until the program ends. Under Wine the input of a program started from
// Linux is a Linux pipe; through this relay the engine reads a pipe of
// Windows's own kind. Output and errors go straight to this process's.
//
//   pipe_relay.exe PROGRAM [ARGUMENT...]   (exit status: the program's)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

HANDLE Feed = nullptr;

// Copies this process's input into the program's pipe until either ends.
DWORD WINAPI Copy(void*) {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(input, chunk, sizeof chunk, &got, nullptr) && got > 0) {
        DWORD put = 0;
        if (!WriteFile(Feed, chunk, got, &put, nullptr)) break;
    }
    CloseHandle(Feed);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pipe_relay PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    std::string command;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) command += ' ';
        command += '"';
        command += argv[i];
        command += '"';
    }
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE childInput = nullptr;
    if (!CreatePipe(&childInput, &Feed, &inherit, 0)) return 3;
    SetHandleInformation(Feed, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdInput = childInput;
    start.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    start.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION child{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &start, &child))
        return 4;
    CloseHandle(childInput);
    // The copy may wait on input that never ends: the relay ends with the
    // program, not with its input.
    CloseHandle(CreateThread(nullptr, 0, Copy, nullptr, 0, nullptr));
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD status = 1;
    GetExitCodeProcess(child.hProcess, &status);
    return static_cast<int>(status);
}
