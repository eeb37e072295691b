#include "model/equation_record.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "compiler/equation_builder.h"
#include "core/constants.h"
#include "core/opcodes.h"
#include "core/text_helpers.h"
#include "model/variable_lookup.h"
#include "support/model_fixture.h"

namespace kyv {
namespace {

using EquationRecordTest = testing::ModelTest;

std::vector<std::string> Texts(const TProgramUnit& unit) {
  std::vector<std::string> texts;
  for (const TEquationRecord* e = unit.FirstEquation.get(); e; e = e->Next.get())
    texts.push_back(e->Text);
  return texts;
}

TEST_F(EquationRecordTest, RecordHoldsTextPoolsAndCodeInOrder) {
  Compile.StatementStart = 10;
  Compile.StatementEnd = 14;
  // x = 5 and then name$ = 'abc'
  EXPECT_FALSE(NewEquationRecord("x=5", 3));
  AppendCode(op::kVariable);
  AppendCode(FindOrAddVariable("x", 0));
  AddNumericConstant(5);
  AppendCode(op::kEquals);
  TEquationRecord* first = Compile.CurrentEquation;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->Text, "x=5");
  EXPECT_EQ(first->Code, (std::vector<int32_t>{-2, 1, -1, 7}));
  EXPECT_EQ(first->Consts, (std::vector<Extended>{5}));
  EXPECT_EQ(first->SourceLine, 3);
  EXPECT_EQ(first->StartPos, 10);
  EXPECT_EQ(first->EndPos, 15);
  EXPECT_EQ(first->Residual, EmptyValue);
  EXPECT_EQ(first->RelResidual, EmptyValue);
  EXPECT_EQ(first->Typeset, 1);

  NewEquationRecord("name$='abc'", 4);
  StoreNumericConstant(2);
  AddStringConstant(StoreStringValue("'abc'"));
  EXPECT_EQ(Compile.CurrentEquation->Code, (std::vector<int32_t>{-5}));
  EXPECT_EQ(Compile.CurrentEquation->StrConsts, (std::vector<int32_t>{2}));
  EXPECT_EQ(Compile.CurrentEquation->Consts, (std::vector<Extended>{2}));

  // Records chain behind one another in the unit.
  EXPECT_EQ(Texts(Main()), (std::vector<std::string>{"x=5", "name$='abc'"}));
  EXPECT_EQ(Main().LastEquation, Compile.CurrentEquation);
  EXPECT_TRUE(Compile.MainEquationsSeen);
}

TEST_F(EquationRecordTest, UnchangedTextKeepsItsCompiledRecord) {
  TEquationRecord* a = Equation("y=a+b", {"y", "a", "b"});
  a->Block = 4;
  a->SolvedAtCompile = 1;
  AddNumericConstant(2.5L);
  Equation("~d=date$", {"d"});
  Equation("z=1", {"z"});

  StartRecompile(Main());
  // The text now reads z first, then y: the variables take this compile's order.
  Equation("z=1", {"z"});
  EXPECT_TRUE(NewEquationRecord("y=a+b", 7));
  EXPECT_EQ(Compile.CurrentEquation, a);
  EXPECT_EQ(a->Consts, (std::vector<Extended>{2.5L}));
  EXPECT_EQ(a->Code.size(), 7u);
  EXPECT_EQ(a->Block, 4);
  EXPECT_EQ(a->SolvedAtCompile, 0);
  EXPECT_EQ(a->SourceLine, 7);
  EXPECT_EQ(Main().Variable(FindVariableIndex("z")).Order, 1);
  EXPECT_EQ(Main().Variable(FindVariableIndex("y")).Order, 2);
  EXPECT_EQ(Main().Variable(FindVariableIndex("b")).Order, 4);
  EXPECT_EQ(Main().ListedCount(), 4);

  // A text marked "~" is always compiled anew.
  EXPECT_FALSE(NewEquationRecord("~d=date$", 8));
  EXPECT_EQ(Texts(Main()), (std::vector<std::string>{"z=1", "y=a+b", "~d=date$"}));
}

TEST_F(EquationRecordTest, RecordWhoseTableMovedIsCompiledAgain) {
  for (const char* name : {"Lookup 1", "Lookup 2"}) {
    auto table = std::make_unique<TTableEntry>();
    table->Name = name;
    Tables.List(tkLookup).push_back(std::move(table));
  }
  TLookupFile& file = AddLookupFile("/data/Flow.lkt");

  // Binds each table name as the compiler does when it compiles the call.
  auto record = [](const char* text, const char* table) {
    if (!NewEquationRecord(text, 1))
      BindContextCode(TContextKind::TableName, table, CurrentTableCode(table));
    return Compile.CurrentEquation;
  };
  auto compile = [&] {
    return std::vector<TEquationRecord*>{record("a=lookup('Lookup 2',1,1)", "Lookup 2"),
                                         record("b=lookup('flow',1,1)", "flow"),
                                         record("c=tablevalue('parametric',1,1)", "parametric")};
  };
  std::vector<TEquationRecord*> before = compile();
  EXPECT_EQ(before[0]->Extras().ContextBindings[0].Code, -2);
  EXPECT_EQ(before[1]->Extras().ContextBindings[0].Code, file.Number);
  EXPECT_EQ(before[2]->Extras().ContextBindings[0].Code, op::kParametricTable);

  StartRecompile(Main());
  std::vector<TEquationRecord*> same = compile();
  EXPECT_EQ(same, before);

  // Deleting the first tab makes "Lookup 2" the first; dropping the file
  // leaves no table of that name.
  Tables.List(tkLookup).erase(Tables.List(tkLookup).begin());
  PurgeLookupFiles(false);
  StartRecompile(Main());
  EXPECT_FALSE(NewEquationRecord("a=lookup('Lookup 2',1,1)", 1));
  EXPECT_FALSE(NewEquationRecord("b=lookup('flow',1,1)", 2));
  EXPECT_TRUE(NewEquationRecord("c=tablevalue('parametric',1,1)", 3));
}

TEST_F(EquationRecordTest, RecordWhoseNamedConstantMovedIsCompiledAgain) {
  auto constant = [](const char* name) {
    TConstantRecord c;
    c.Name = name;
    return c;
  };
  const auto savedConstants = ConstantList;
  ConstantList = {constant("R#"), constant("g#"), constant("pi#")};
  // Compiles w = m*g# as the compiler does: the constant by its place in the list.
  auto compile = [] {
    bool reused = NewEquationRecord("w=m*g#", 1);
    if (!reused) {
      for (std::size_t i = 0; i < ConstantList.size(); ++i)
        if (SameText(ConstantList[i].Name, "G#")) AddNamedConstant("G#", static_cast<int32_t>(i));
    }
    return reused;
  };

  compile();
  EXPECT_EQ(Compile.CurrentEquation->Code, (std::vector<int32_t>{-7, 1}));
  StartRecompile(Main());
  EXPECT_TRUE(compile());

  // Sorting the list moves g# to the front: the old code would read R#.
  std::swap(ConstantList[0], ConstantList[1]);
  StartRecompile(Main());
  EXPECT_FALSE(compile());
  EXPECT_EQ(Compile.CurrentEquation->Code, (std::vector<int32_t>{-7, 0}));
  StartRecompile(Main());
  EXPECT_TRUE(compile());

  // A constant that is gone leaves nothing to take over.
  ConstantList.erase(ConstantList.begin());
  StartRecompile(Main());
  EXPECT_FALSE(compile());
  ConstantList = savedConstants;
}

TEST_F(EquationRecordTest, LookupFilesKeepTheirNumbersAcrossAPurge) {
  TLookupFile& own = AddLookupFile("/models/own.lkt");
  TLookupFile& library = AddLookupFile("/lib/Steam.txt");
  library.FromLibrary = true;
  EXPECT_EQ(own.Number, 1);
  EXPECT_EQ(library.Number, 2);

  // An equation whose code reads a table loses its text; one that merely
  // has a variable numbered like a lookup code keeps it.
  NewEquationRecord("a=lookup('own',1,1)", 1);
  AppendCode(op::kLookup);
  NewEquationRecord("v=1", 2);
  AppendCode(op::kVariable);
  AppendCode(op::kLookup);

  PurgeLookupFiles(true);
  ASSERT_EQ(LookupFiles.LookupFileList.size(), 1u);
  EXPECT_EQ(FindLookupFileByCode(2), &library);
  EXPECT_EQ(FindLookupFileByCode(1), nullptr);
  EXPECT_EQ(FindLoadedLookupFile("steam.TXT"), &library);
  EXPECT_EQ(FindLoadedLookupFile("/LIB/STEAM.TXT"), &library);
  EXPECT_EQ(AddLookupFile("/models/next.lkt").Number, 3);
  EXPECT_EQ(CurrentTableCode("next"), 3);
  EXPECT_EQ(Texts(Main()), (std::vector<std::string>{"", "v=1"}));
}

TEST_F(EquationRecordTest, CallRecordsCountTheValuesOfEachArgument) {
  NewEquationRecord("y=f(a,x[1..3],b)", 1);
  TFunctionCallRecord* f = NewCallRecord(5, "F", Compile.PendingCalls);
  TFunctionCallRecord* g = NewCallRecord(6, std::string(40, 'G'), Compile.PendingCalls);
  EXPECT_EQ(g->Name.size(), 30u);
  for (int32_t code : {0, 0, -1, -1, 0}) AppendCallCode(*f, code);
  EXPECT_EQ(f->ArgumentCount, 3);
  EXPECT_EQ(f->ArgumentCodeCounts, (std::vector<int16_t>{1, 3, 1}));

  // The record pushed last is attached first, each with its code 208.
  AttachPendingCall();
  AttachPendingCall();
  ASSERT_EQ(Compile.CurrentEquation->Extras().Calls.size(), 2u);
  EXPECT_EQ(Compile.CurrentEquation->Extras().Calls[0].get(), g);
  EXPECT_EQ(Compile.CurrentEquation->Extras().Calls[1].get(), f);
  EXPECT_EQ(Compile.CurrentEquation->Code, (std::vector<int32_t>{208, 208}));

  AttachPendingCall();
  EXPECT_EQ(Err.CalcErrorCode, 229);
  EXPECT_EQ(GetMessageText(229), "Stack error.  Please report this problem to Tellmar Software.");
  ClearError();
  AppendToArgLists(nullptr);
  EXPECT_EQ(Err.CalcErrorCode, 229);
}

TEST_F(EquationRecordTest, DisposingAdvancesTheHeadAndForgetsTheCurrentRecord) {
  Equation("a=1");
  Equation("b=2");
  DisposeEquation(Main().FirstEquation);
  EXPECT_EQ(Texts(Main()), (std::vector<std::string>{"b=2"}));
  DisposeEquation(Main().FirstEquation);
  EXPECT_EQ(Main().FirstEquation, nullptr);
  EXPECT_EQ(Compile.CurrentEquation, nullptr);
  DisposeEquation(Main().FirstEquation);  // a null head: nothing happens
}

// The string constants keep one index in the list's own room and make a
// block for a second: every way of filling, copying and emptying a list
// must see the same items whichever room holds them.
TEST(CompactListTest, ItemsSurviveEveryChangeOfRoom) {
  const std::vector<std::vector<int32_t>> cases = {{}, {7}, {7, -3}, {7, -3, 11, 0, 5}};
  for (const auto& items : cases) {
    SCOPED_TRACE(items.size());
    TCompactList<int32_t> pushed;
    for (int32_t i : items) pushed.push_back(i);
    EXPECT_EQ(pushed, items);
    EXPECT_EQ(pushed.size(), items.size());

    TCompactList<int32_t> appended;
    appended.append(items.begin(), items.end());
    EXPECT_EQ(appended, items);

    const TCompactList<int32_t> copied = pushed;
    EXPECT_EQ(copied, items);
    TCompactList<int32_t> assigned;
    assigned.push_back(42);
    assigned = copied;
    EXPECT_EQ(assigned, items);

    // Emptied and filled again, then grown past the first item.
    pushed.clear();
    EXPECT_TRUE(pushed.empty());
    pushed.push_back(9);
    EXPECT_EQ(pushed, (std::vector<int32_t>{9}));
    pushed.append(items.begin(), items.end());
    std::vector<int32_t> grown{9};
    grown.insert(grown.end(), items.begin(), items.end());
    EXPECT_EQ(pushed, grown);
    if (!items.empty()) {
      pushed.back() = 1;
      EXPECT_EQ(pushed[grown.size() - 1], 1);
    }
  }
}

}  // namespace
}  // namespace kyv
