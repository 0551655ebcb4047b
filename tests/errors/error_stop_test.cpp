/*
 * Checks which code and address a raised stop carries, and how an address reads as text. CatchStop
 * raises from a single place, so its stops can be expected to share an address.
 */
#include "errors/error_stop.h"

#include <gtest/gtest.h>

#include <cctype>

#include "support/test_support.h"

namespace {

// Every stop raised here comes from this one call site.
RunStop CatchStop(int number) {
  return StopOf([&] { RaiseError(number); });
}

}  // namespace

TEST(ErrorStop, RaiseErrorCarriesNumberAndCallSite) {
  RunStop a = CatchStop(53);
  RunStop b = CatchStop(53);
  EXPECT_EQ(a.stopCode, 53);
  EXPECT_EQ(a.address, b.address);  // one call site, one address
  // The same number from a second call site: only the place of the call can make the addresses
  // differ.
  RunStop other = StopOf([] { RaiseError(53); });
  EXPECT_NE(other.address, a.address);
}

TEST(ErrorStop, NumbersOutsideTheRangeReadAs255) {
  EXPECT_EQ(CatchStop(0).stopCode, 255);
  EXPECT_EQ(CatchStop(300).stopCode, 255);
}

TEST(ErrorStop, AddressForm) {
  EXPECT_EQ(FormatAddress(0x1A2BC3D4), "1A2B:C3D4");
  EXPECT_EQ(FormatAddress(0x0000000F), "0000:000F");
  // A real address can change with the build, so only its form is checked.
  std::string text = FormatAddress(CatchStop(7).address);
  ASSERT_EQ(text.size(), 9u);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == 4) {
      EXPECT_EQ(text[i], ':');
    } else {
      EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text[i])) ||
                  (text[i] >= 'A' && text[i] <= 'F'))
          << text;
    }
  }
}
