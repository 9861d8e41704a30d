// The decision fields as described once: each is the record member its name says, of the
// kind its member holds, and a value set through the description lands in that member alone.

#include "records/decision_fields.h"

#include <gtest/gtest.h>

#include <string>

#include "records/field_names.h"

namespace blax {
namespace {

TEST(DecisionFields, EachFieldIsTheMemberItNamesAndOnlyThat) {
  const auto fields = decisionFields();
  ASSERT_EQ(static_cast<int>(fields.size()), kDecisionFieldCount);
  for (int i = 0; i < kDecisionFieldCount; ++i) {
    const DecisionField& f = fields[static_cast<std::size_t>(i)];
    const RecordField* member = nullptr;
    for (const RecordField& r : recordFields<DecisionRecord>()) {
      if (r.name == f.name) member = &r;
    }
    ASSERT_NE(member, nullptr) << f.name;
    // A whole number lives in an integer member, a real in a Real6.
    EXPECT_EQ(isWholeDecision(f.kind), member->kind != RecordField::Kind::kReal6) << f.name;

    DecisionRecord r;
    const DecisionValue v{Real6(7), 7};
    setDecisionValue(r, i, v);
    const auto bytes = r.encode();
    EXPECT_EQ(fieldNumber(*member, bytes), 7) << f.name;
    EXPECT_EQ(firstDifferentField<DecisionRecord>(bytes, DecisionRecord{}.encode()), member)
        << f.name;
    const DecisionValue back = decisionValue(r, i);
    EXPECT_EQ(isWholeDecision(f.kind) ? back.whole : back.real.toDouble(), 7) << f.name;
  }
  // Signed members keep their sign.
  DecisionRecord r;
  setDecisionValue(r, 14, {Real6(), -99});
  EXPECT_EQ(r.staffChangeDept2, -99);
}

TEST(DecisionFields, KindsInRecordOrder) {
  const std::string expected[] = {
      "marginPercent[1]", "goodsOrdered[1]",     "saleItems[1]", "advertising", "promotionsPercent",
      "staffChangeDept2", "staffChangeDepts134", "borrow",       "repayLoan"};
  const int first[] = {0, 4, 8, 12, 13, 14, 15, 16, 17};
  const DecisionKind kinds[] = {
      DecisionKind::kPercent, DecisionKind::kMoney,   DecisionKind::kCount,
      DecisionKind::kMoney,   DecisionKind::kPercent, DecisionKind::kStaff,
      DecisionKind::kStaff,   DecisionKind::kMoney,   DecisionKind::kMoney};
  for (std::size_t k = 0; k < std::size(first); ++k) {
    const DecisionField& f = decisionFields()[static_cast<std::size_t>(first[k])];
    EXPECT_EQ(f.name, expected[k]);
    EXPECT_EQ(f.kind, kinds[k]) << f.name;
  }
  EXPECT_EQ(decisionBoundText(99.9), "99.9");
  EXPECT_EQ(decisionBoundText(999999), "999999");
  EXPECT_EQ(decisionBoundText(-99), "-99");
}

}  // namespace
}  // namespace blax
