// Objects of one built-in gas share the gas's transport record.

#include <gtest/gtest.h>

#include "substances/basic/core/substance_context.h"
#include "substances/basic/idealgas/builtin_gases.h"

namespace kyv {
namespace {

TEST(BuiltInGases, ObjectsOfOneGasShareItsRecord) {
  ResetSubstanceContext();
  TIdealGasN2 first;
  TIdealGasN2 second;
  TIdealGasO2 other;
  EXPECT_EQ(first.TransportData, second.TransportData);
  EXPECT_NE(first.TransportData, other.TransportData);
  EXPECT_EQ(first.TransportData->Name, "N2");
  EXPECT_EQ(SubstanceContext.GasTransportCache[206].get(), first.TransportData);
}

}  // namespace
}  // namespace kyv
