// The damaged files of tests/fixtures/damaged/ through kyv-solve and the
// program, each reader's folder as one table (its cases.txt, see the README
// there). Under the sanitizer build a report ends the process with a status
// of its own and names itself on standard error; either fails the case.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/kyv_solve_run.h"
#include "support/macro_program_run.h"

namespace kyv::testing {
namespace {

const std::filesystem::path kDamaged = std::filesystem::path(KYV_TEST_FIXTURES) / "damaged";

struct TDamagedCase {
  std::string File, Result, Text;  // the three fields of a cases.txt line
};

std::vector<TDamagedCase> Cases(const std::filesystem::path& folder) {
  std::vector<TDamagedCase> cases;
  std::ifstream list(folder / "cases.txt");
  std::string line;
  while (std::getline(list, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    TDamagedCase c;
    std::getline(fields, c.File, '\t');
    std::getline(fields, c.Result, '\t');
    std::getline(fields, c.Text);
    cases.push_back(c);
  }
  return cases;
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// What a sanitizer writes when it finds a fault.
bool HasSanitizerReport(const std::string& text) {
  return text.find("runtime error:") != std::string::npos || text.find("Sanitizer") != std::string::npos;
}

std::string Unescaped(const std::string& text) {
  std::string out;
  for (std::size_t k = 0; k < text.size(); ++k) {
    if (text[k] == '\\' && k + 1 < text.size() && (text[k + 1] == 'n' || text[k + 1] == 't')) {
      out += text[++k] == 'n' ? '\n' : '\t';
    } else {
      out += text[k];
    }
  }
  return out;
}

// Runs every case of one folder (FILE, status, everything printed with \t,
// \n and <dir> for the folder) on a copy of it, so that nothing a run writes
// lands in the source tree. Standard error is part of what is printed: a
// sanitizer report changes it and the status.
void CheckFolder(const std::string& reader) {
  std::string pattern = (std::filesystem::temp_directory_path() / "kyv-damaged-XXXXXX").string();
  const std::filesystem::path dir = std::filesystem::path(mkdtemp(pattern.data())) / reader;
  std::filesystem::copy(kDamaged / reader, dir);
  const std::vector<TDamagedCase> cases = Cases(dir);
  EXPECT_FALSE(cases.empty()) << reader;
  for (const TDamagedCase& c : cases) {
    SCOPED_TRACE(reader + "/" + c.File);
    std::string expected = Unescaped(c.Text);
    for (std::size_t at = expected.find("<dir>"); at != std::string::npos; at = expected.find("<dir>", at))
      expected.replace(at, 5, dir.string());
    const Outcome run = RunCommand(std::string(KYV_SOLVE) + " '" + (dir / c.File).string() + "' 2>&1");
    EXPECT_FALSE(HasSanitizerReport(run.output)) << run.output;
    EXPECT_EQ(run.output, expected);
    EXPECT_EQ(std::to_string(run.status), c.Result);
  }
  std::filesystem::remove_all(dir.parent_path());
}

TEST(DamagedFilesE2E, ModelFiles) { CheckFolder("model"); }
TEST(DamagedFilesE2E, ExportFiles) { CheckFolder("export"); }
TEST(DamagedFilesE2E, LookupFiles) { CheckFolder("lookup"); }

// Macros are played by the whole program, which starts, runs and ends
// under the sanitizers as a user's run does.
TEST(DamagedMacrosE2E, MacrosEndWithTheirStatusAndLogLine) {
  const std::vector<TDamagedCase> cases = Cases(kDamaged / "macro");
  ASSERT_FALSE(cases.empty());
  for (const TDamagedCase& c : cases) {
    SCOPED_TRACE(c.File);
    MacroProgramFolder folder;
    // The files a macro opens lie beside it.
    for (const auto& entry : std::filesystem::directory_iterator(kDamaged / "macro"))
      if (entry.path().filename() != "cases.txt")
        folder.Write(entry.path().filename().string(), ReadAll(entry.path()));
    const TMacroProgramResult r = folder.Play(c.File);
    EXPECT_FALSE(HasSanitizerReport(r.Errors)) << r.Errors;
    EXPECT_EQ("exit " + std::to_string(r.ExitCode), c.Result) << r.Errors;
    EXPECT_NE(r.Log.find(c.Text), std::string::npos) << r.Log;
    // A macro stopped at a refused file saves nothing after it.
    if (c.Result != "exit 0") {
      EXPECT_FALSE(std::filesystem::exists(folder.Path("saved.kyv")));
    }
  }
}

// What the program writes it reads back whole: the two files the damaged
// ones are made from, saved, opened and saved again, give the same bytes
// (a refusal would stop the macro at its second OPEN).
TEST(DamagedMacrosE2E, WhatTheWriterPutsIsNotRefused) {
  MacroProgramFolder folder;
  folder.Write("base.kyv", ReadAll(kDamaged / "model" / "base.kyv"));
  folder.Write("base.xpt", ReadAll(kDamaged / "export" / "base.xpt"));
  folder.Write("save.emf",
               "OPEN base.kyv\nSAVE a.kyv\nOPEN a.kyv\nSAVE b.kyv\n"
               "OPEN base.xpt\nSAVE a.xpt\nOPEN a.xpt\nSAVE b.xpt\n");
  const TMacroProgramResult r = folder.Play("save.emf");
  EXPECT_FALSE(HasSanitizerReport(r.Errors)) << r.Errors;
  ASSERT_EQ(r.ExitCode, 0) << r.Log;
  EXPECT_EQ(folder.Read("b.kyv"), folder.Read("a.kyv"));
  EXPECT_EQ(folder.Read("b.xpt"), folder.Read("a.xpt"));
  EXPECT_NE(folder.Read("b.kyv").find("x = 30"), std::string::npos);
}

}  // namespace
}  // namespace kyv::testing
