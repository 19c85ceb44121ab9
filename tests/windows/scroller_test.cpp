// The real scroller.exe with its output redirected to a file, as `scroller > file` would leave it.
// Its pauses cannot be sped up under Wine, so the test watches the first two 4,096-byte blocks
// arrive, about 10.4 s in, and then ends the run.
#include "expected.h"
#include "scroll_text.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A scratch file whose handle a child process can inherit, deleted once every handle is closed.
HANDLE scratch_file()
{
    char directory[MAX_PATH];
    char path[MAX_PATH];
    if (GetTempPathA(MAX_PATH, directory) == 0 || GetTempFileNameA(directory, "scr", 0, path) == 0)
        return INVALID_HANDLE_VALUE;
    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    return CreateFileA(path, GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inheritable, CREATE_ALWAYS,
                       FILE_FLAG_DELETE_ON_CLOSE, nullptr);
}

long long size_of(HANDLE file)
{
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    return size.QuadPart;
}

TEST(ScrollerExe, FillsAFileInWhole4096ByteBlocksOfTheExpectedBytes)
{
    const HANDLE file = scratch_file();
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = file;
    std::string command = "scroller.exe";
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessA(SCROLLER, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                               &startup, &process))
        << "cannot start " << SCROLLER;

    // Every size the file is seen to have, from the start until it holds two blocks.
    std::vector<long long> sizes{0};
    for (int poll = 0; poll < 3000 && sizes.back() < 8192; ++poll) {
        Sleep(10);
        if (const long long size = size_of(file); size != sizes.back())
            sizes.push_back(size);
    }
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    EXPECT_EQ(sizes, (std::vector<long long>{0, 4096, 8192}));
    std::string output(8192, '\0');
    DWORD got = 0;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    ReadFile(file, output.data(), static_cast<DWORD>(output.size()), &got, nullptr);
    output.resize(got);
    CloseHandle(file);
    EXPECT_TRUE(output == expected_stream(scroll_text).substr(0, 8192))
        << "the first two blocks differ from the expected frames";
}

} // namespace
