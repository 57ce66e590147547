#pragma once
// Outside programs that tests run to check our output (pandoc, LibreOffice, xmllint, cmark, ...).
// A check that cannot run because its program is missing must not pass: the test skips with
// `GTEST_SKIP() << rvtest::MissingProgram("name")`, which also marks the whole run, so the test
// program ends with rvtest::kSkipExitCode (CTest's SKIP_RETURN_CODE: the program shows as
// skipped, never as passed) when nothing failed. Every program named here is listed in
// scripts/packages.txt.
#include <string>

namespace rvtest {

constexpr int kSkipExitCode = 77;

// Whether Name is found on PATH (looked up once per name and run).
bool HaveProgram(const std::string& Name);
// Records that a check needed Name and could not run; answers the skip message.
std::string MissingProgram(const std::string& Name);
// HaveProgram, recording the program as missing when it is not found.
bool RequireProgram(const std::string& Name);
// The number of programs recorded as missing in this run.
int MissingProgramCount();

// What the shell command line Cmd (made only of a test's own paths and words) writes to its
// standard output, with its error output too when WithErrors (else that goes nowhere). Status,
// when given, gets its exit status (-1 when it could not run or did not exit).
std::string CommandOutput(const std::string& Cmd, bool WithErrors = false, int* Status = nullptr);

}  // namespace rvtest
