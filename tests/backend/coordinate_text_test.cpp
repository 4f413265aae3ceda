/*
 * Checks that a coordinate is written with at most seven significant digits and a decimal point,
 * first under the default locale and then with decimal-comma locales set globally.
 */
#include "backend/coordinate_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>

namespace habitaro {
namespace {

TEST(CoordinateText, GeneralFormatWithSevenSignificantDigits) {
  // Negative zero loses its sign, whole numbers get no point, and 0.00001 takes the exponent form
  // of the general format.
  const std::pair<float, const char*> cases[] = {
      {-7.5898432f, "-7.589843"},   {0.0f, "0"},         {-0.0f, "0"},
      {33.5731104f, "33.57311"},    {180.0f, "180"},     {12.5f, "12.5"},
      {-122.4194155f, "-122.4194"}, {0.00001f, "1e-05"},
  };
  for (const auto& [value, text] : cases)
    EXPECT_EQ(coordinateText(value), text) << value;
}

// A device set to a decimal comma must still send ".", the only separator the backend reads.
class DecimalCommaLocale : public ::testing::Test {
 protected:
  struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
  };
  void SetUp() override {
    // The locale object owns the facet made with new. The C locale is set after this, because a
    // global C++ locale change may touch it too.
    saved_ = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    // setlocale returns null and changes nothing for a locale that isn't installed, so the first
    // available name wins.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
      if (std::setlocale(LC_NUMERIC, name)) {
        cLocale_ = name;
        break;
      }
    }
  }
  void TearDown() override {
    std::locale::global(saved_);
    std::setlocale(LC_NUMERIC, "C");
  }
  std::locale saved_;
  const char* cLocale_ = nullptr;
};

TEST_F(DecimalCommaLocale, StillWritesAPoint) {
  EXPECT_EQ(coordinateText(-7.5898432f), "-7.589843");
  EXPECT_EQ(coordinateText(48.137154f), "48.13715");
  if (!cLocale_) {
    std::cout << "note: no decimal-comma C locale installed; the C++ global locale was set\n";
  }
}

}  // namespace
}  // namespace habitaro
