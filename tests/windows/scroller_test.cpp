// The real scroller.exe: what it says of itself to Windows, and its output redirected to a file, as
// the test watches it fill. Its runs a user meets, where Wine can give them, are tests/runs_test.sh's.
#include "expected.h"
#include "figures.h"
#include "scroll_text.h"
#include "support.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <io.h>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

// A scratch file's handle, which a child process started next inherits.
HANDLE handle_to_inherit(std::FILE* file)
{
    auto* const handle =
        reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))); // NOLINT(performance-no-int-to-ptr)
    return SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) != 0 ? handle
                                                                                       : INVALID_HANDLE_VALUE;
}

long long size_of(HANDLE file)
{
    LARGE_INTEGER size{};
    GetFileSizeEx(file, &size);
    return size.QuadPart;
}

// scroller.exe, its standard output the handle `out`, which it inherits.
PROCESS_INFORMATION start_scroller(HANDLE out)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = out;
    std::string command = "scroller.exe";
    PROCESS_INFORMATION process{};
    if (CreateProcessA(SCROLLER, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &process) == 0)
        process.hProcess = nullptr;
    return process;
}

// As `scroller > file` would leave it. The pauses cannot be sped up under Wine, so the test watches
// the first two 4,096-byte blocks arrive, about 10.4 s in, and then ends the run.
TEST(ScrollerExe, FillsAFileInWhole4096ByteBlocksOfTheExpectedBytes)
{
    std::FILE* const scratch = scratch_file();
    ASSERT_NE(scratch, nullptr);
    const HANDLE file = handle_to_inherit(scratch);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const PROCESS_INFORMATION process = start_scroller(file);
    ASSERT_NE(process.hProcess, nullptr) << "cannot start " << SCROLLER;

    // Every size the file is seen to have, from the start until it holds two blocks.
    const auto block = static_cast<long long>(figures::block);
    std::vector<long long> sizes{0};
    for (int poll = 0; poll < 3000 && sizes.back() < 2 * block; ++poll) {
        Sleep(10);
        if (const long long size = size_of(file); size != sizes.back())
            sizes.push_back(size);
    }
    TerminateProcess(process.hProcess, 0);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);

    ASSERT_GE(sizes.back(), 2 * block) << "two blocks did not arrive within 30 s";
    for (const long long size : sizes)
        EXPECT_EQ(size % block, 0) << "the file held " << size << " bytes, not whole blocks";
    std::string output(2 * figures::block, '\0');
    DWORD got = 0;
    SetFilePointer(file, 0, nullptr, FILE_BEGIN);
    ReadFile(file, output.data(), static_cast<DWORD>(output.size()), &got, nullptr);
    output.resize(got);
    std::fclose(scratch);
    EXPECT_TRUE(same_bytes(output, expected_stream(scroll_text).substr(0, 2 * figures::block)))
        << "the first two blocks, against the expected frames";
}

// What Explorer's Properties, Details shows, read as Explorer reads it.
TEST(ScrollerExe, NamesItsVersionProductAndAuthors)
{
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(SCROLLER, &ignored);
    ASSERT_NE(size, 0U) << "scroller.exe has no version information";
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(SCROLLER, 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    const auto dotted = [](DWORD high, DWORD low) {
        return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
               std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
    };
    EXPECT_EQ(dotted(fixed->dwFileVersionMS, fixed->dwFileVersionLS), SCROLLER_VERSION ".0");
    EXPECT_EQ(dotted(fixed->dwProductVersionMS, fixed->dwProductVersionLS), SCROLLER_VERSION ".0");

    // The strings of the first language the file lists.
    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    char table[32];
    std::snprintf(table, sizeof table, R"(\StringFileInfo\%04x%04x\)", translation[0], translation[1]);
    const auto value = [&](const std::string& name) {
        char* text = nullptr;
        UINT text_length = 0;
        return VerQueryValueA(info.data(), (table + name).c_str(), reinterpret_cast<void**>(&text),
                              &text_length) != 0
                   ? std::string(text)
                   : "(missing)";
    };
    EXPECT_EQ(value("FileVersion"), SCROLLER_VERSION);
    EXPECT_EQ(value("ProductVersion"), SCROLLER_VERSION);
    EXPECT_EQ(value("ProductName"), "scroller");
    EXPECT_EQ(value("InternalName"), "scroller");
    EXPECT_EQ(value("CompanyName"), SCROLLER_AUTHORS);
    EXPECT_EQ(value("FileDescription"), SCROLLER_DESCRIPTION);
    EXPECT_EQ(value("LegalCopyright"), SCROLLER_COPYRIGHT);
    EXPECT_EQ(value("OriginalFilename"), "scroller.exe");
}

// The manifest is where Windows looks for it, resource 1 of type RT_MANIFEST, and Windows makes of it
// what it makes of it before the program starts: a manifest that is not well-formed gives none.
TEST(ScrollerExe, AsksToRunAsItsUserOnWindowsVistaTo11)
{
    const HMODULE exe = LoadLibraryExA(SCROLLER, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(exe, nullptr);
    const HRSRC resource = FindResourceA(exe, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24)); // RT_MANIFEST
    ASSERT_NE(resource, nullptr) << "scroller.exe has no manifest";
    FreeLibrary(exe);

    ACTCTXA request{};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.lpSource = SCROLLER;
    request.lpResourceName = MAKEINTRESOURCEA(1);
    const HANDLE context = CreateActCtxA(&request);
    ASSERT_NE(context, INVALID_HANDLE_VALUE) << "Windows cannot read the manifest, error " << GetLastError();
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION run_level{};
    EXPECT_TRUE(QueryActCtxW(0, context, nullptr, RunlevelInformationInActivationContext, &run_level,
                             sizeof run_level, nullptr));
    EXPECT_EQ(run_level.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_EQ(run_level.UiAccess, 0U);
    // Only the count: the size of each entry differs between versions of Windows.
    DWORD compatibility[64] = {};
    EXPECT_TRUE(QueryActCtxW(0, context, nullptr, CompatibilityInformationInActivationContext, compatibility,
                             sizeof compatibility, nullptr));
    EXPECT_EQ(compatibility[0], 5U)
        << "Windows systems it names as supported, Vista, 7, 8, 8.1 and 10 (and 11)";
    ReleaseActCtx(context);
}

} // namespace
