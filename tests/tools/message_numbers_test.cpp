// The literal message numbers that check_layers finds in a small tree: which
// functions and fields it learns to take a message, and what it leaves alone.

#include "tools/message_numbers.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace kyv::layers {
namespace {

namespace fs = std::filesystem;

using TMessageFile = std::pair<std::string, std::string>;

const std::vector<TMessageFile> kMessageTree = {
    {"resources/messages.txt",
     "# The catalogue.\n#name kErrSyntax\n3\tThere is a syntax error.\n"
     "#name kErrFileNotFound\n374\tFile %%1 was not found.\n375\tNamed by nobody.\n"},
    {"core/errors.h",
     "// Errors.\n#pragma once\n"
     "struct TErrorState { int CalcErrorCode = 0; };\n"
     "extern TErrorState Err;\n"
     "void SetError(int code, const char* arg = \"\");\n"
     "const char* GetMessageText(int id);\n"},
    // Teaches SetError, GetMessageText and CalcErrorCode, and keeps the rule.
    {"core/errors.cpp",
     "// Errors.\n"
     "void Read(bool missing) {\n"
     "  if (missing) SetError(kErrFileNotFound, \"A.TXT\");\n"
     "  if (Err.CalcErrorCode == kErrSyntax) Show(GetMessageText(-kErrSyntax));\n"
     "  Err.CalcErrorCode = 0;\n"
     "  // SetError(374) in a comment, and \"SetError(374)\" in a string, are no code.\n"
     "  Log(\"error 374\");\n"
     "  if (Err.CalcErrorCode > 0 && Err.CalcErrorCode != kErrSyntax) Err.CalcErrorCode = "
     "-kErrSyntax;\n"
     "}\n"},
    // A helper of its own file and a local variable: learned here only.
    {"model/names.cpp",
     "// Names.\n"
     "void Refuse(int id) { SetError(id); }\n"
     "void Check(int code) {\n"
     "  int shown = kErrSyntax;\n"
     "  Refuse(kErrSyntax);\n"
     "  Refuse(374);\n"
     "  if (shown == 3) return;\n"
     "  if (code == 8) return;\n"
     "}\n"},
    // The same words in another file mean something else: no message.
    {"solver/codes.cpp",
     "// Codes.\n"
     "int Refuse(int status, const char* why);\n"
     "void Call(int shown, int code) {\n"
     "  Refuse(5, \"no such fluid\");\n"
     "  if (shown == 3 || code == 14) Refuse(99, \"unknown code\");\n"
     "  Resize(374);\n"
     "  int n = std::to_string(374).size();\n"
     "}\n"},
    // Every form of a written number.
    {"app/commands.cpp",
     "// Commands.\n"
     "void Run(bool table, int line) {\n"
     "  SetError(374, \"A.TXT\");\n"
     "  SetError(\n"
     "      -3);\n"
     "  Show(GetMessageText(table ? 375 : kErrSyntax));\n"
     "  if (Err.CalcErrorCode == 374 || 3 != Err.CalcErrorCode) return;\n"
     "  Err.CalcErrorCode = line > 0 ? 3 : 0;\n"
     "  SetError(1000 + line);\n"
     "}\n"},
    {"tests/anything_test.cpp", "// A test may name numbers.\nvoid T() { SetError(374); }\n"},
};

// Learning goes by use: shown in model/names.cpp counts because it is initialised with kErrSyntax,
// while code there is never tied to a named message, so its 8 passes. Refuse is learnt for that
// file alone; the Refuse of solver/codes.cpp takes a status, and its 5 and 99 pass.
TEST(MessageNumbersTest, RefusesEachLiteralMessageAndKeepsOtherNumbers) {
  const fs::path root =
      fs::temp_directory_path() / ("kyv_message_numbers" + std::to_string(::getpid()));
  fs::remove_all(root);
  for (const TMessageFile& file : kMessageTree) {
    fs::create_directories((root / file.first).parent_path());
    std::ofstream(root / file.first) << file.second;
  }
  std::string error;
  // Tests are unchecked in this order, so the SetError(374) in tests/anything_test.cpp must not be
  // reported.
  const TLayerOrder order =
      ParseLayerOrder("core\nmodel\nsolver\napp\nplatform/qt\nunchecked tests\n", error);
  ASSERT_EQ(error, "");
  std::vector<std::string> found;
  for (const TViolation& v : CheckMessageNumbers(root, order)) found.push_back(v.Text());
  // The texts are already copied into found, so the tree can go before the comparison, whatever
  // its outcome.
  fs::remove_all(root);
  const std::string why = " as a number: name it (a \"#name\" line in resources/messages.txt)";
  EXPECT_EQ(found, (std::vector<std::string>{
                       "app/commands.cpp:3: passes message 374 to SetError" + why,
                       "app/commands.cpp:4: passes message -3 to SetError" + why,
                       "app/commands.cpp:6: passes message 375 to GetMessageText" + why,
                       "app/commands.cpp:7: compares Err.CalcErrorCode with message 374" + why,
                       "app/commands.cpp:7: compares Err.CalcErrorCode with message 3" + why,
                       "app/commands.cpp:8: sets Err.CalcErrorCode to message 3" + why,
                       "app/commands.cpp:9: passes message 1000 to SetError" + why,
                       "model/names.cpp:6: passes message 374 to Refuse" + why,
                       "model/names.cpp:7: compares shown with message 3" + why,
                   }));
}

}  // namespace
}  // namespace kyv::layers
