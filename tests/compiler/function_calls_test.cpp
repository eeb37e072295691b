// Calls of the built-in special forms, lookup sources, property functions
// and user routines, compiled as the Check command compiles them.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compile_fixture.h"
#include "compiler/equation_builder.h"
#include "compiler/lookup_sources.h"
#include "compiler/substance_factory.h"
#include "compiler/user_calls.h"
#include "core/builtin_functions.h"
#include "core/byte_io.h"
#include "core/errors.h"
#include "core/opcodes.h"
#include "core/property_tables.h"
#include "core/startup_state.h"
#include "core/string_values.h"
#include "files/table_body.h"
#include "model/compile_state.h"
#include "model/external_routines.h"
#include "model/lookup_files.h"
#include "model/program_units.h"
#include "model/routines.h"
#include "substances/basic/substance.h"
#include "tables/table_model.h"

namespace kyv {
namespace {

namespace fs = std::filesystem;

// Each test gets a folder of its own for lookup files and an empty list of loaded ones, so that
// the codes given to files start at 1 again. Equations are compiled one at a time through
// Compiled, without the rest of the Check command.
class FunctionCallTest : public testing::CompileTest {
 protected:
  void SetUp() override {
    CompileTest::SetUp();
    // The function table is global and is built once; later tests in the same process find it
    // filled.
    if (BuiltInFunctions.BuiltInFunctionTable.empty()) BuildFunctionTable();
    // mkdtemp replaces the six X characters in place, so it needs a string that can be written to.
    std::string pattern = (fs::temp_directory_path() / "kyv-calls-XXXXXX").string();
    dir_ = mkdtemp(pattern.data());
    LookupFiles = TLookupFileState{};
    // One test switches check mode on. It has to be off here, as a table integral without a table
    // is an error only outside check mode.
    Compile.CheckMode = false;
  }
  void TearDown() override {
    LookupFiles = TLookupFileState{};
    // The folder's entries can be removed only with the owner's rights to the folder, so these are
    // set first.
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
    CompileTest::TearDown();
  }

  // The current equation is returned after an error too, so callers look at Err.CalcErrorCode
  // before they read the record. Clearing the error first keeps one failed case from showing up in
  // the next.
  TEquationRecord* Compiled(const std::string& text) {
    ClearError();
    CompilePlainEquation(text, 0, false, 1, static_cast<int32_t>(text.size()) - 1);
    return Compile.CurrentEquation;
  }
  int32_t Index(const char* name) { return FindVariableIndex(name); }
  // Gives the string's number as an Extended, because the constant list holds string numbers among
  // ordinary values.
  Extended Text(const std::string& s) { return StoreStringValue(s); }

  // Binary mode keeps the bytes, line ends included, exactly as the test gives them. The full path
  // is returned, ready to be put into an equation.
  std::string Write(const std::string& name, const std::string& bytes) {
    const fs::path path = dir_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  fs::path dir_;
};

TEST_F(FunctionCallTest, SpecialFormsWriteTheirArgumentLists) {
  // INTEGRAL(f, x, a, b): the argument count, the variable and call numbers,
  // a step of 999 in place of the missing fifth argument.
  TEquationRecord* e = Compiled("y = INTEGRAL(f, x, 0, 1) + INTEGRAL(f, z, 0, 2, 0.1)");
  ASSERT_EQ(Err.CalcErrorCode, 0) << GetMessageText(Err.CalcErrorCode);
  const Extended x = Index("x"), z = Index("z");
  // The first six constants belong to the call over x and the last six to the call over z, which
  // are told apart by 88881 and 88882. The second call has five arguments, so its own step of 0.1
  // stands where the first has 999.
  EXPECT_EQ(e->Consts, (std::vector<Extended>{4, x, 88881, 0, 1, 999, 5, z, 88882, 0, 2, 0.1L}));
  ASSERT_EQ(e->Extras().Integrals.size(), 2u);
  EXPECT_TRUE(e->Extras().Integrals[0]->AutomaticStep);
  // Compiling INTEGRAL also changes the variable it runs over: x now has the order -3.
  EXPECT_EQ(Main().Variable(Index("x")).Order, -3);
  // The leading ~ marks a text whose compiled equation must not be reused by a later compile.
  EXPECT_EQ(e->Text.front(), '~');

  // TABLEVALUE's column name becomes 9000 plus its string index.
  e = Compiled("y = TABLEVALUE('Table 1', 2, 'Speed')");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(e->Consts, (std::vector<Extended>{2, op::kColumnByNameBase + Text("Speed")}));

  // A unit held by a string variable not yet known: factor 9999 and the variable.
  e = Compiled("y = CONVERT(u$, kPa)");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  const auto kpa = static_cast<Extended>(op::StringConstantCode(Text("kPa")));
  EXPECT_EQ(e->Consts, (std::vector<Extended>{9999, kpa}));
  // The unit variable takes two neighbouring places in the code, the opcode and then its index, so
  // its string is looked up when the equation is evaluated.
  EXPECT_EQ(e->Code[3], op::kVariable);
  EXPECT_EQ(e->Code[4], Index("u$"));

  e = Compiled("y = ARRAYELMT(a, 3)");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(e->Consts, (std::vector<Extended>{1, 3, 2}));
}

// The converter's text is rounded for display; the code must hold the
// factor it computed, whatever the text shows.
TEST_F(FunctionCallTest, ConvertCompilesTheConvertersFactorInEveryDigit) {
  // The destructor puts the hooks back even when a failed ASSERT leaves the test early.
  struct RestoreHooks {
    TStartupHooks saved = StartupHooks;
    ~RestoreHooks() { StartupHooks = saved; }
  } restore;
  StartupHooks.ConvertUnits = [](const std::string& from, const std::string&, Extended& factor,
                                 std::string& factorText) {
    factor = from == "km/hr" ? 1000 / 3600.0L : 0.3048L;
    factorText = from == "km/hr" ? "0.277778" : "0.3048";
  };
  struct Case {
    const char* text;
    char decimalSeparator;
    Extended factor;
  } cases[] = {
      {"v = CONVERT(km/hr, m/s)", '.', 1000 / 3600.0L},
      {"v = CONVERT(km/hr; m/s)", ',', 1000 / 3600.0L},
      {"v = CONVERT(ft, m)", '.', 0.3048L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // With a decimal comma the arguments are separated by a semicolon, as in the second case. The
    // last case sets the point again, so a case with a point should stay at the end.
    SetDecimalSeparator(c.decimalSeparator);
    TEquationRecord* e = Compiled(c.text);
    ASSERT_EQ(Err.CalcErrorCode, 0) << GetMessageText(Err.CalcErrorCode);
    ASSERT_EQ(e->Consts.size(), 3u);
    EXPECT_EQ(e->Consts[0], c.factor);
  }
}

TEST_F(FunctionCallTest, SpecialFormsReportTheirMessages) {
  // LOOKUP(1, 'a') needs a table in which to find the column name, whereas LOOKUP(1, 2) gives the
  // column by number and compiles without one. INTEGRAL with two arguments takes its values from
  // the Parametric Table, which does not exist here.
  struct Case {
    const char* text;
    int32_t code;
    const char* message;
  } cases[] = {
      {"y = INTEGRAL(f, x)", 71,
       "x: The second argument of the integral function must be a variable name with "
       "pre-defined values in the Parametric Table."},
      {"y = INTEGRAL(f, 2, 0, 1)", 25,
       "The second argument of the integral function must be a variable name. "},
      {"y = INTERPOLATE2D('P', 'x', 'y', 'z', x=1)", 312,
       "The Interpolate2D function should have 6 or 7 argument(s)."},
      {"y = INTERPOLATE('y', 'x')", 377, "Incorrect format for Interpolate function."},
      {"y = LOOKUP(1, 'a')", 304, "A Lookup table must exist to use this command."},
      {"y = LOOKUP(1, 2)", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Compiled(c.text);
    EXPECT_EQ(Err.CalcErrorCode, c.code);
    if (c.code) {
      EXPECT_EQ(GetMessageText(c.code), c.message);
    }
  }
  // In check mode a table integral needs no table.
  Compile.CheckMode = true;
  Compiled("y = INTEGRAL(f, x)");
  EXPECT_EQ(Err.CalcErrorCode, 0);
}

// ---- Lookup sources ----------------------------------------------------------------

TEST_F(FunctionCallTest, TextAndCommaSeparatedLookupFiles) {
  // A row count of -1 means that the rows are counted while reading, and -2 means two columns with
  // header lines. "F1 Speed [rpm]" gives style 1 and 1 digit, "E3 Power [W]" style 0 and 3 digits.
  // The third row mixes a tab with blanks and has a word too many, which is ignored.
  const std::string text = Write("fan.txt",
                                 "-1 -2\n"
                                 "F1 Speed [rpm]\n"
                                 "E3 Power [W]\n"
                                 "100 1.5\n200 2.5\n300\t3.5 extra\n400 4.5\n");
  TLookupFile* file = nullptr;
  // The code returned is the file's number in order of loading; the two files opened further down
  // get 2 and 3.
  const int32_t code = OpenLookupSource(text, &file);
  ASSERT_EQ(code, 1) << GetMessageText(Err.CalcErrorCode);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->RowCount, 4);
  ASSERT_EQ(file->ColumnCount, 2);
  const TLookupColumn& speed = file->Columns[0];
  const TLookupColumn& power = file->Columns[1];
  EXPECT_EQ(speed.Name, "Speed");
  EXPECT_EQ(speed.Units, "rpm");
  EXPECT_EQ(speed.Style, 1);
  EXPECT_EQ(speed.Digits, 1);
  EXPECT_EQ(power.Name, "Power");
  EXPECT_EQ(power.Units, "W");
  EXPECT_EQ(power.Style, 0);
  EXPECT_EQ(power.Digits, 3);
  EXPECT_EQ(power.Values, (std::vector<Extended>{1.5L, 2.5L, 3.5L, 4.5L}));

  // Counted rows without headers, columns named by number.
  TLookupFile* plain = nullptr;
  // The positive column count says that no header lines follow, so the first data row is "1 2" and
  // the columns get made-up names.
  ASSERT_EQ(OpenLookupSource(Write("plain.dat", "-1 2\n1 2\n3 4\n5 6\n"), &plain), 2);
  EXPECT_EQ(plain->RowCount, 3);
  EXPECT_EQ(plain->Columns[1].Name, "Column2");
  EXPECT_EQ(plain->Columns[1].Values, (std::vector<Extended>{2, 4, 6}));

  TLookupFile* csv = nullptr;
  // The comma at the end of each line does not open a fourth column.
  ASSERT_EQ(OpenLookupSource(Write("t.csv", "1,2,3,\n4,5,6,\n"), &csv), 3);
  EXPECT_EQ(csv->RowCount, 2);
  ASSERT_EQ(csv->ColumnCount, 3);
  EXPECT_EQ(csv->Columns[2].Values, (std::vector<Extended>{3, 6}));

  // The run-time column argument: a number after "#", else a name.
  EXPECT_EQ(GetLookupColumnArg(StoreStringValue("#2"), csv, 3), 2);
  // Names are matched whatever their case, and the result counts from 1, so Power is column 2.
  EXPECT_EQ(GetLookupColumnArg(StoreStringValue("power"), file, 1), 2);
  // After "#" only a number will do: "b" is not tried as a column name, and the caller gets
  // EmptyValue together with the error.
  EXPECT_EQ(GetLookupColumnArg(StoreStringValue("#b"), csv, 3), EmptyValue);
  EXPECT_EQ(Err.CalcErrorCode, 326);
  EXPECT_EQ(GetMessageText(326), "Unexpected error while evaluating #b.");

  // A field that is no number stops the reading, naming its cell, and
  // loads nothing; the caller reports it.
  ClearError();
  const std::string bad = Write("bad.csv", "1,2\n3,4x\n");
  EXPECT_EQ(OpenLookupSource(bad), 0);
  EXPECT_EQ(Err.CalcErrorCode, 860);
  EXPECT_EQ(GetMessageText(860), "Row 2, column 2 of " + bad +
                                     " holds \"4x\" where a number is expected: a lookup file holds numbers, and "
                                     "text only in single quotes.");
  EXPECT_TRUE(ui.boxes.empty());
  // Three files were loaded before the faulty one, and the list has not grown.
  EXPECT_EQ(LookupFiles.LookupFileList.size(), 3u);

  // A column found by name at compile time becomes "#n", a string.
  TEquationRecord* e = Compiled("y = LOOKUP('" + text + "', 2, 'power')");
  ASSERT_EQ(Err.CalcErrorCode, 0) << GetMessageText(Err.CalcErrorCode);
  EXPECT_EQ(e->Consts, (std::vector<Extended>{1, 1, 2, 1}));
  // The column goes into the string constants, since "#2" is text; the row number 2 stays among
  // the numeric ones.
  EXPECT_EQ(e->StrConsts, (std::vector<int32_t>{StoreStringValue("#2")}));
  // INTERPOLATE with the first column as the independent one swaps the
  // columns and passes the direction -1.
  e = Compiled("y = INTERPOLATE('" + text + "', 'Speed', 'Power', Speed=150)");
  ASSERT_EQ(Err.CalcErrorCode, 0) << GetMessageText(Err.CalcErrorCode);
  EXPECT_EQ(e->StrConsts, (std::vector<int32_t>{StoreStringValue("#2"), StoreStringValue("#1")}));
  EXPECT_EQ(e->Consts, (std::vector<Extended>{3, 1, 1, 150}));

  // 'Speed' and 'speed' are the same column, so just two different names are left where three are
  // needed.
  Compiled("y = INTERPOLATE2D('" + text + "', 'Speed', 'speed', 'Power', Speed=1, Power=2)");
  EXPECT_EQ(Err.CalcErrorCode, 305);
  EXPECT_EQ(GetMessageText(305),
            "Three different column names must be provided for the Interpolate2D function.");
  Compiled("y = LOOKUP('" + text + "', 2, 'TORQUE')");
  EXPECT_EQ(Err.CalcErrorCode, 356);
  EXPECT_EQ(GetMessageText(356), "A column with the name TORQUE was not found.");
  Compiled("y = LOOKUP('NOFILE.LKT', 1, 2)");
  EXPECT_EQ(Err.CalcErrorCode, 354);
  EXPECT_EQ(GetMessageText(354), "A Lookup table or file with name NOFILE.LKT was not found.");
}

TEST_F(FunctionCallTest, BinaryLookupFileReadsBack) {
  // The table is built in memory and written out in the saved format, so this checks the reader
  // against the program's own writer.
  TTableEntry table;
  for (int i = 0; i < 2; ++i) {
    auto column = std::make_unique<TTableColumn>();
    column->Number = i + 1;
    column->Header = i == 0 ? std::string("Flow\r[kg/s]") : std::string("Head");
    // The fourth value lies beyond the three rows written below and must not come back. For the
    // second column the values are 2, 3, 4 and the spare 0.
    column->Values = {1.0L + i, 2.0L + i, 3.0L + i, 0};
    column->Entered = {1, 1, 1};
    table.Columns.push_back(std::move(column));
  }
  // The file as the Lookup window saves it: header, body, window rectangle.
  TByteWriter w;
  w.ShortString("W6.481", 15);
  WriteTableBodyOf(w, 6, table, 3, 2, {});
  for (int16_t side : {0, 0, 400, 300}) w.I16(side);
  Write("pump.lkt", w.Bytes());
  TLookupFile* file = nullptr;
  // Named without its extension, the file is a .LKT.
  ASSERT_EQ(OpenLookupSource((dir_ / "pump").string(), &file), 1)
      << GetMessageText(Err.CalcErrorCode);
  ASSERT_EQ(file->ColumnCount, 2);
  EXPECT_EQ(file->RowCount, 3);
  EXPECT_EQ(file->Columns[0].Name, "Flow");
  // Units from a binary file keep their brackets, because the header is split at its carriage
  // return; those from a text file, such as "rpm" above, come without them.
  EXPECT_EQ(file->Columns[0].Units, "[kg/s]");
  EXPECT_EQ(file->Columns[1].Values, (std::vector<Extended>{2, 3, 4}));
}

TEST_F(FunctionCallTest, LookupFileKeepsItsCodeAndReloadsWhenTouched) {
  const std::string path = Write("data.txt", "2 1\n1\n2\n");
  ASSERT_EQ(OpenLookupSource(path), 1);
  // The bare name finds the loaded file.
  TLookupFile* file = nullptr;
  // The folder is left out and the case is changed, yet the file already loaded is found and
  // nothing is added to the list.
  EXPECT_EQ(OpenLookupSource("DATA.TXT", &file), 1);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Columns[0].Values, (std::vector<Extended>{1, 2}));

  // A newer file, read-only, is read again under the same code.
  Write("data.txt", "2 1\n7\n8\n");
  // Both writes may fall within one tick of the file clock, so the time is moved on by five
  // seconds to make the file newer beyond doubt.
  fs::last_write_time(path, fs::last_write_time(path) + std::chrono::seconds(5));
  fs::permissions(path, fs::perms::owner_read);
  EXPECT_EQ(OpenLookupSource(path, &file), 1);
  EXPECT_EQ(file->Columns[0].Values, (std::vector<Extended>{7, 8}));
  // The changed file has replaced its old contents in the same entry, so equations that hold its
  // code still reach it.
  EXPECT_EQ(LookupFiles.LookupFileList.size(), 1u);
}

TEST_F(FunctionCallTest, OpenLookupTabIsFoundByNameWhateverItsCase) {
  auto tab = std::make_unique<TTableEntry>();
  tab->Name = "Lookup 1";
  auto column = std::make_unique<TTableColumn>();
  column->Number = 1;
  column->Header = "Flow\r[kg/s]";
  tab->Columns.push_back(std::move(column));
  Tables.Display(tkLookup).Exists = true;
  // The pointer is taken before the tab is moved into the list. Moving the owner does not move the
  // table itself, so the pointer stays good.
  Tables.Display(tkLookup).Shown = tab.get();
  Tables.List(tkLookup).push_back(std::move(tab));

  // Code -1, written with the unary minus; the column found up to its units.
  TEquationRecord* e = Compiled("y = LOOKUP('LOOKUP 1', 2, 'flow')");
  const int32_t error = Err.CalcErrorCode;
  // The tables are reset before the first ASSERT, which could leave the test early with the tab
  // still in the global list. The error code is copied beforehand for the check that follows.
  Tables = TTableState{};
  ASSERT_EQ(error, 0) << GetMessageText(error);
  EXPECT_EQ(e->Consts, (std::vector<Extended>{1, 1, 2, 1}));
  EXPECT_EQ(e->Code[4], op::kUnaryMinus);
  EXPECT_EQ(e->StrConsts, (std::vector<int32_t>{StoreStringValue("#1")}));
}

// ---- Property calls ------------------------------------------------------------------

// A substance whose check-only call refuses quality as an input.
class TTestSubstance : public TSubstance {
 public:
  // The counters run on through all tests of the process, so they are compared with each other and
  // not with fixed numbers.
  static inline int Made = 0;
  static inline int Freed = 0;
  Extended Enthalpy(TPropertyInputs&) override {
    // Input code 7 is the quality x, as 1 is T and 2 is P. The refusal depends on CheckOnly, which
    // is set while the compiler tries out the call and cleared afterwards.
    for (int32_t i = 0; i < InputCount; ++i)
      if (CheckOnly && InputCodes[i] == 7) SetError(142, "Quality");
    return 1;
  }
};

// The fluid number is not used here, although the tests find FluidIndex set on the object; whoever
// calls the maker has to fill it in.
TSubstance* MakeTestSubstance(int32_t) {
  ++TTestSubstance::Made;
  return new TTestSubstance;
}
void FreeTestSubstance(TSubstance* s) {
  ++TTestSubstance::Freed;
  delete s;
}

// Registers the test substance as R134a, so that property calls compile without real fluid data
// behind them.
class PropertyCallTest : public FunctionCallTest {
 protected:
  void SetUp() override {
    FunctionCallTest::SetUp();
    if (PropertyTables.FluidTable.empty()) BuildPropertyTables();
    r134a_ = FluidIndex("R134A");
    // FluidIndex returns -1 for a name it does not find, and 0 is the placeholder for a substance
    // named by a variable. Neither may be registered as R134a.
    ASSERT_GT(r134a_, 0);
    RegisterSubstanceType(r134a_, {&MakeTestSubstance, &FreeTestSubstance});
  }
  void TearDown() override {
    // The registered types are global, so they are cleared before the next test can meet this
    // substance.
    ClearSubstanceTypes();
    FunctionCallTest::TearDown();
  }
  // The name must be given in capitals, as the comparison is exact. The search includes entry 0
  // and the entry at FluidCount itself.
  static int32_t FluidIndex(const std::string& upper) {
    for (int32_t k = 0; k <= PropertyTables.FluidCount; ++k)
      if (PropertyTables.FluidTable[k].UpperName == upper) return k;
    return -1;
  }
  int32_t r134a_ = 0;
};

TEST_F(PropertyCallTest, CallRecordsInputCodesAndTakesTheSubstanceAsLastArgument) {
  TEquationRecord* e = Compiled("h = Enthalpy(R134a, T=25, P=100) + MolarMass(r134a)");
  ASSERT_EQ(Err.CalcErrorCode, 0) << GetMessageText(Err.CalcErrorCode);
  ASSERT_EQ(e->Substances.size(), 2u);
  const TPropertyCall& s = e->Substances[0];
  EXPECT_EQ(s.Object->FluidIndex, r134a_);
  EXPECT_EQ(s.PropertyOpcode, op::kEnthalpy);
  EXPECT_EQ(s.InputCount, 2);
  // T has code 1 and P has code 2, in the order written; the unused third place holds 0.
  EXPECT_EQ(s.InputCodes, (std::array<int32_t, 3>{1, 2, 0}));
  EXPECT_EQ(s.FluidNameIndex, StoreStringValue("R134a"));
  EXPECT_FALSE(s.Object->CheckOnly);
  // Both calls of the substance are answered by one object.
  EXPECT_EQ(e->Substances[1].Object, s.Object);
  // 25, 100, 'R134a', then the sub-code of MolarMass and its substance.
  EXPECT_EQ(e->Consts, (std::vector<Extended>{25, 100, 1}));
  EXPECT_EQ(e->StrConsts, (std::vector<int32_t>{s.FluidNameIndex, s.FluidNameIndex}));
  // Each -1 takes the next numeric constant and each -5 the next string constant, while 4 joins
  // two arguments. Enthalpy thus gets 25, 100 and 'R134a', which need two joins, and the substance
  // constant gets its sub-code 1 and the name, which need one.
  EXPECT_EQ(e->Code, (std::vector<int32_t>{op::kVariable, Index("h"), -1, -1, 4, -5, 4,
                                           op::kEnthalpy, -1, -5, 4, op::kSubstanceConstant,
                                           op::kPlus, op::kEquals}));

  // A string variable names the substance: the placeholder, bound when solved.
  e = Compiled("h = Enthalpy(F$, T=25, P=100)");
  ASSERT_EQ(Err.CalcErrorCode, 0) << GetMessageText(Err.CalcErrorCode);
  ASSERT_EQ(e->Substances.size(), 1u);
  EXPECT_EQ(e->Substances[0].Object->FluidIndex, 0);
  EXPECT_EQ(e->Substances[0].FluidNameIndex, 0);
  // Counted from the end, the code closes with the variable opcode, the index of F$, a join, the
  // property opcode and the equals sign. The variable stands where the string constant stood
  // before.
  EXPECT_EQ(e->Code[e->Code.size() - 5], op::kVariable);
  EXPECT_EQ(e->Code[e->Code.size() - 4], Index("F$"));

  // Rebinding it to the substance its string names.
  TPropertyCall& call = e->Substances[0];
  // Blanks around the name and its case do not matter for finding the substance, but the call
  // keeps the number of the string exactly as given.
  const int32_t name = StoreStringValue("  r134a ");
  ResolveDeferredFluid(name, call);
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_EQ(call.Object->FluidIndex, r134a_);
  EXPECT_EQ(call.FluidNameIndex, name);
  EXPECT_EQ(call.InputCodes, (std::array<int32_t, 3>{1, 2, 0}));
  // A name that is no substance sets error 29 and leaves the call bound to the object it had.
  ResolveDeferredFluid(StoreStringValue("DEFER"), call);
  EXPECT_EQ(Err.CalcErrorCode, 29);
  EXPECT_EQ(call.Object->FluidIndex, r134a_);
}

TEST_F(PropertyCallTest, FaultyCallsStopWithTheirMessages) {
  const std::string indicator =
      "Improper property indicator encountered.   Valid property indicators are T, P, H, U, S, "
      "V, X, and for substance AirH2O, W, R, D, and B.";
  // InputCodes has three places, so four inputs are refused. Tdb is no valid indicator, and R is
  // one for AirH2O alone. R22 is a different matter from Vibranium: no type is registered for it
  // in this test, yet both end in the same message.
  struct Case {
    const char* text;
    int32_t code;
    std::string message;
  } cases[] = {
      {"h = Enthalpy(R134a, Tdb=25, P=100)", 28, indicator},
      {"h = Enthalpy(R134a, T=25, P=100, h=3, v=2)", 28, indicator},
      {"h = Enthalpy(R134a, C=1, P=100)", 28, indicator},
      {"h = Enthalpy(R134a, T=25, R=0.5)", 28, indicator},
      {"h = Enthalpy(Vibranium, T=25, P=100)", 29, "Vibranium is not a recognized substance name."},
      {"h = Enthalpy(R134a)", 27, "A syntax error in a property function reference was encountered."},
      // The test substance refuses quality in its check-only call.
      {"h = Enthalpy(R134a, T=25, x=0.5)", 142, "Quality data are not available for these conditions."},
      // A substance whose type is not registered has no object.
      {"h = Enthalpy(R22, T=25, P=100)", 29, "R22 is not a recognized substance name."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Compiled(c.text);
    EXPECT_EQ(Err.CalcErrorCode, c.code);
    EXPECT_EQ(GetMessageText(c.code), c.message);
  }
  // Every object made is freed with its equation, through its own deleter.
  DisposeEquation(Compile.ReusableEquations);
  // The counts can agree only when no equation still holds an object. Compiling a model without
  // property calls lets go of those left from the cases above.
  Check("x = 1");
  EXPECT_EQ(TTestSubstance::Made, TTestSubstance::Freed);
}

// ---- User, external and SUBPROGRAM calls -------------------------------------------------

class UserCallTest : public FunctionCallTest {
 protected:
  // Sets up one Function with three inputs and one external function by hand, so that calls can be
  // compiled without their declarations. The routine table starts counting at 1, so Fan is routine
  // 1.
  void SetUp() override {
    FunctionCallTest::SetUp();
    auto f = std::make_unique<TRoutineRecord>();
    f->Name = "Fan";
    f->UpperName = "FAN";
    f->InputCount = 3;
    f->InCurrentText = 1;  // as if its header stood above the equations
    f->CallTemplate = std::make_unique<TFunctionCallRecord>();
    // One code of 0 for each input; the template describes the three plain values that a call has
    // to supply.
    for (int i = 0; i < 3; ++i) AppendCallCode(*f->CallTemplate, 0);
    Routines.RoutineTable.push_back(std::move(f));
    ExternalRoutines.ExternalFunctionList.assign(1, TExternalFunctionRecord{});
    ExternalRoutines.ExternalFunctionList[0].Name = "ExtF";
    // The number 2 differs from the record's place in the list, so the tests can see that it is
    // the number that goes into the code.
    ExternalRoutines.ExternalFunctionList[0].Number = 2;
  }
  void TearDown() override {
    Routines.RoutineTable.clear();
    ExternalRoutines = TExternalRoutineState{};
    // A test sets this to 1 to stand inside Fan; left so, later equations would be compiled as
    // part of its body.
    Compile.CurrentRoutineIndex = 0;
    FunctionCallTest::TearDown();
  }
};

TEST_F(UserCallTest, FunctionCallPassesItsValuesAndTheRoutineNumber) {
  TEquationRecord* e = Compiled("y = fan(X[1..3]) + 1");
  ASSERT_EQ(Err.CalcErrorCode, 0) << GetMessageText(Err.CalcErrorCode);
  ASSERT_EQ(e->Extras().Calls.size(), 1u);
  const TFunctionCallRecord& call = *e->Extras().Calls[0];
  EXPECT_EQ(call.RoutineNumber, 1);
  EXPECT_EQ(call.Name, "FAN");
  EXPECT_EQ(call.ArgumentCount, 1);
  // The range X[1..3] is one argument as written but supplies three values, which is what the
  // three inputs of Fan require. The first value has code 0 and the two that follow in the range
  // have -1.
  EXPECT_EQ(call.ArgumentCodeCounts, (std::vector<int16_t>{3}));
  EXPECT_EQ(call.Codes, (std::vector<int32_t>{0, -1, -1}));
  EXPECT_EQ(e->Code, (std::vector<int32_t>{op::kVariable, Index("y"), op::kVariable, Index("X[1]"),
                                           op::kVariable, Index("X[2]"), 4, op::kVariable,
                                           Index("X[3]"), 4, -1, 4, op::kUserFunction, -1,
                                           op::kPlus, op::kEquals}));
  // The first 1 is the routine number, taken by the -1 just before the last join; the second is
  // the 1 added to the result.
  EXPECT_EQ(e->Consts, (std::vector<Extended>{1, 1}));
  EXPECT_EQ(Routine(1)->IsCalled, 1);
  EXPECT_EQ(e->Text.front(), '~');

  // The routine is already marked: a later call leaves its equation reusable.
  e = Compiled("z = FAN(a, b, c)");
  ASSERT_EQ(Err.CalcErrorCode, 0);
  EXPECT_NE(e->Text.front(), '~');

  // Two values are given for three inputs. The range above passed because its elements were
  // counted one by one.
  Compiled("z = FAN(a, b)");
  EXPECT_EQ(Err.CalcErrorCode, 7);
  EXPECT_EQ(GetMessageText(7),
            "The number of arguments in the function reference does not match the Function "
            "declaration.");

  // Inside the body of Fan its own name is the result, not a call.
  Compile.CurrentRoutineIndex = 1;
  Compiled("Fan := Fan(x - 1)");
  EXPECT_EQ(Err.CalcErrorCode, 38);
  EXPECT_EQ(GetMessageText(38),
            "Recursion is not supported in Functions, Procedures, Modules or Subprograms.");
  // The left side was handled before the call on the right stopped the compile, so the result
  // counts as assigned in spite of the error.
  EXPECT_EQ(Routine(1)->ResultAssigned, 1);
}

TEST_F(UserCallTest, ExternalAndSubprogramCalls) {
  // (number, string argument, values, count)
  struct Case {
    const char* text;
    std::vector<Extended> consts;
  } cases[] = {
      {"y = EXTF('abc', x)", {2, static_cast<Extended>(StoreStringValue("abc")), 2}},
      {"y = ExtF(x)", {2, 0, 2}},
      {"y = ExtF(A$, x)", {2, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    TEquationRecord* e = Compiled(c.text);
    ASSERT_EQ(Err.CalcErrorCode, 0) << GetMessageText(Err.CalcErrorCode);
    EXPECT_EQ(e->Consts, c.consts);
    // The last code is the equals sign, so the call itself is the one before it.
    EXPECT_EQ(e->Code[e->Code.size() - 2], op::kExternalFunction);
    ASSERT_EQ(e->Extras().Calls.size(), 1u);
    EXPECT_EQ(e->Extras().Calls[0]->RoutineNumber, -3);
  }

  TProgramUnit* unit = FindOrCreateProgramUnit("Pump");
  unit->IsSubprogram = 1;
  unit->CallCount = 1;
  TEquationRecord* e = Compiled("y = PUMP(x)");
  ASSERT_EQ(Err.CalcErrorCode, 0) << GetMessageText(Err.CalcErrorCode);
  // A SUBPROGRAM is called by the number of its program unit, kept on the equation itself, and its
  // name is matched whatever the case.
  EXPECT_EQ(e->CalledUnit, unit->UnitNumber);
  EXPECT_EQ(e->Code[e->Code.size() - 2], op::kCallSubprogram);
}

TEST_F(UserCallTest, LocalVariableTakesTheFormatKeptFromTheLastCompile) {
  TLocalVariableRecord kept;
  // The kept name is in small letters and the new one in capitals, so the match must not depend on
  // case. The routine has to match too: 1 below is Fan, whose name the kept copy holds.
  kept.Name = "t$[2]";
  kept.UpperName = "FAN";  // the routine's name in a kept copy
  kept.Units = "kPa";
  kept.FormatStyle = 1;
  kept.Digits = 2;
  kept.UserFormat = 1;
  Routines.SavedLocalVariableFormats.push_back(kept);
  TLocalVariableRecord local;
  InitLocalVariableRecord(local, 1, 4, "T$[2]");
  EXPECT_EQ(local.UpperName, "T$[2]");
  // The dollar sign makes the variable a string even though an array index follows it.
  EXPECT_EQ(local.IsString, 1);
  EXPECT_EQ(local.LocalNumber, 4);
  EXPECT_EQ(local.Units, "kPa");
  EXPECT_EQ(local.FormatStyle, 1);
  EXPECT_EQ(local.Digits, 2);
  EXPECT_EQ(local.UserFormat, 1);
  // A kept format is used up once it has been handed on, so the list is empty again.
  EXPECT_TRUE(Routines.SavedLocalVariableFormats.empty());
}

}  // namespace
}  // namespace kyv
