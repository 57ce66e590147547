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

}  // namespace rvtest
