/*
 * Pins the byte format of the fixed-size records and of the field types they are built from, then
 * checks how market history is shifted. Layout tables pair a field with its offset, and
 * expectLayout sets one field at a time through a mark overload, encodes the record and compares
 * the whole block with the expected bytes. Literal byte tests cover number order, string tails and
 * zeros, while seeded random blocks go through decode and encode again. The tests share no state,
 * except that one generator feeds the random blocks of all record types in turn, so their order
 * decides which blocks each type gets.
 */
#include "records/records.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "records/market_state.h"
#include "tests/records/canonical_bytes.h"

namespace blax {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Each field type gets a marker whose file bytes are known independently of the encoder
// (powers of two and 100.0 have simple Real6 forms), so a misplaced, reordered or
// wrongly-typed field shows up as bytes in the wrong place.
Bytes mark(std::uint8_t& f) {
  // The overloads take non-const references, so a field binds to the overload of its exact type
  // and cannot be converted on the way in.
  f = 0xA5;
  return {0xA5};
}
Bytes mark(char& f) {
  f = 'Q';
  return {'Q'};
}
Bytes mark(std::int16_t& f) {
  // 65536 - 300 = 65236 = 0xFED4. The two bytes differ, so swapped byte order cannot pass
  // unnoticed.
  f = -300;  // 0xFED4, low byte first
  return {0xD4, 0xFE};
}
Bytes mark(Real6& f) {
  // 100 is 1.5625 * 2^6, so the exponent byte is 0x81 + 6 = 0x87. The fraction .5625 gives 0x48 in
  // the last byte, and the sign sets its top bit, making 0xC8.
  f = -100;
  return {0x87, 0, 0, 0, 0, 0xC8};
}
Bytes mark(OneBased<Real6, 4>& f) {
  Bytes out;
  for (int d = 1; d <= 4; ++d) {
    // Elements become 1, 2, 4 and 8, which differ just in the exponent byte: 0x81 to 0x84.
    // Distinct values expose elements stored in the wrong order.
    f[d] = Real6(1 << (d - 1));
    const Bytes element = {static_cast<std::uint8_t>(0x80 + d), 0, 0, 0, 0, 0};
    out.insert(out.end(), element.begin(), element.end());
  }
  return out;
}
Bytes mark(OneBased<std::uint8_t, 4>& f) {
  // Descending values keep the four elements distinct and unequal to their own index.
  for (int d = 1; d <= 4; ++d) f[d] = static_cast<std::uint8_t>(10 - d);
  return {9, 8, 7, 6};
}
template <std::size_t N>
Bytes mark(PString<N>& f) {
  // A string takes N + 1 bytes: the length, the characters, then zeros up to the capacity. The
  // marker writes two characters, so N must be at least 2.
  f.assign("AB");
  Bytes out(N + 1, 0);
  out[0] = 2;
  out[1] = 'A';
  out[2] = 'B';
  return out;
}

template <class R>
struct FieldAt {
  // Comes from the stringized member name and is used just to label failures.
  const char* name;
  std::size_t offset;
  // Sets the field in the given record and returns the bytes it should encode to. The length of
  // that result also serves as the field's size, so the tables need no size column. A generic
  // lambda without captures converts to this pointer type.
  Bytes (*set)(R&);
};
#define BLAX_FIELD_AT(field, at)                      \
  {                                                   \
#field, at, [](auto& r) { return mark(r.field); } \
  }

// The file layouts, field name and byte offset.
const FieldAt<StoreDetailRecord> kStoreDetailRecordLayout[] = {
    BLAX_FIELD_AT(recordNumber, 0),
    BLAX_FIELD_AT(areaLetter, 1),
    BLAX_FIELD_AT(submittedPeriod, 2),
    BLAX_FIELD_AT(storeNumber, 3),
    BLAX_FIELD_AT(cash, 4),
    BLAX_FIELD_AT(emergencyLoan, 10),
    BLAX_FIELD_AT(totalCashOutlay, 16),
    BLAX_FIELD_AT(fixturesEquipment, 22),
    BLAX_FIELD_AT(notesPayable, 28),
    BLAX_FIELD_AT(fixedLiabilities, 34),
    BLAX_FIELD_AT(goodsAvailable, 40),
    BLAX_FIELD_AT(inventory, 64),
    BLAX_FIELD_AT(averageInventory, 88),
    BLAX_FIELD_AT(staffDepts134, 112),
    BLAX_FIELD_AT(staffDept2, 113),
    BLAX_FIELD_AT(satisfactionDepts134, 114),
    BLAX_FIELD_AT(satisfactionDept2, 120),
    BLAX_FIELD_AT(netWorthToFixedAssets, 126),
    BLAX_FIELD_AT(totalSales, 132),
    BLAX_FIELD_AT(marketShare, 138),
    BLAX_FIELD_AT(deptMarketSharePercent, 144),
    BLAX_FIELD_AT(deptSales, 168),
    BLAX_FIELD_AT(deptSalesPercent, 192),
    BLAX_FIELD_AT(totalCostOfGoods, 216),
    BLAX_FIELD_AT(costOfGoodsPercent, 222),
    BLAX_FIELD_AT(deptCostOfGoods, 228),
    BLAX_FIELD_AT(deptCostRatio, 252),
    BLAX_FIELD_AT(grossMargin, 276),
    BLAX_FIELD_AT(grossMarginPercent, 282),
    BLAX_FIELD_AT(deptGrossMargin, 288),
    BLAX_FIELD_AT(deptGrossMarginPercent, 312),
    BLAX_FIELD_AT(staffCostDepts134, 336),
    BLAX_FIELD_AT(staffCostDepts134Percent, 342),
    BLAX_FIELD_AT(overtimeDepts134, 348),
    BLAX_FIELD_AT(overtimeDepts134Percent, 354),
    BLAX_FIELD_AT(staffCostDept2, 360),
    BLAX_FIELD_AT(staffCostDept2Percent, 366),
    BLAX_FIELD_AT(overtimeDept2, 372),
    BLAX_FIELD_AT(overtimeDept2Percent, 378),
    BLAX_FIELD_AT(advertisingCost, 384),
    BLAX_FIELD_AT(advertisingPercent, 390),
    BLAX_FIELD_AT(promotionsCost, 396),
    BLAX_FIELD_AT(promotionsPercentOfSales, 402),
    BLAX_FIELD_AT(interestPaid, 408),
    BLAX_FIELD_AT(interestPercent, 414),
    BLAX_FIELD_AT(otherExpenses, 420),
    BLAX_FIELD_AT(otherExpensesPercent, 426),
    BLAX_FIELD_AT(totalExpenses, 432),
    BLAX_FIELD_AT(totalExpensesPercent, 438),
    BLAX_FIELD_AT(fixedCosts, 444),
    BLAX_FIELD_AT(fixedCostsPercent, 450),
    BLAX_FIELD_AT(netOperatingMargin, 456),
    BLAX_FIELD_AT(netOperatingMarginPercent, 462),
    BLAX_FIELD_AT(otherIncome, 468),
    BLAX_FIELD_AT(otherIncomePercent, 474),
    BLAX_FIELD_AT(netProfit, 480),
    BLAX_FIELD_AT(netProfitPercent, 486),
    BLAX_FIELD_AT(totalInventory, 492),
    BLAX_FIELD_AT(accountsReceivable, 498),
    BLAX_FIELD_AT(totalAssets, 504),
    BLAX_FIELD_AT(accountsPayable, 510),
    BLAX_FIELD_AT(totalLiabilities, 516),
    BLAX_FIELD_AT(netWorth, 522),
    BLAX_FIELD_AT(totalMarketingLoss, 528),
    BLAX_FIELD_AT(deptMarketingLoss, 534),
    BLAX_FIELD_AT(totalStockOuts, 558),
    BLAX_FIELD_AT(deptStockOuts, 564),
    BLAX_FIELD_AT(deptStockTurns, 588),
    BLAX_FIELD_AT(hoursNeededDepts134, 612),
    BLAX_FIELD_AT(hoursNeededDept2, 618),
    BLAX_FIELD_AT(salesPerSquareFoot, 624),
    BLAX_FIELD_AT(customerCount, 630),
    BLAX_FIELD_AT(saleItemsWeighted, 632),
    BLAX_FIELD_AT(deptSaleItemsCost, 638),
    BLAX_FIELD_AT(deptMarkupGap, 662),
    BLAX_FIELD_AT(hoursOverloadDepts134, 686),
    BLAX_FIELD_AT(minimumHoursDepts134, 692),
    BLAX_FIELD_AT(minimumHoursDept2, 698),
    BLAX_FIELD_AT(capacityHoursDepts134, 704),
    BLAX_FIELD_AT(capacityHoursDept2, 710),
};
// Offsets run on without padding. Here marginPercent starts at 4 and takes four 6-byte numbers, so
// goodsOrdered starts at 4 + 24 = 28, and the 2-byte staff changes sit at 68 and 70.
const FieldAt<DecisionRecord> kDecisionRecordLayout[] = {
    BLAX_FIELD_AT(recordNumber, 0),
    BLAX_FIELD_AT(areaLetter, 1),
    BLAX_FIELD_AT(reserved2, 2),
    BLAX_FIELD_AT(storeNumber, 3),
    BLAX_FIELD_AT(marginPercent, 4),
    BLAX_FIELD_AT(goodsOrdered, 28),
    BLAX_FIELD_AT(saleItems, 52),
    BLAX_FIELD_AT(advertising, 56),
    BLAX_FIELD_AT(promotionsPercent, 62),
    BLAX_FIELD_AT(staffChangeDept2, 68),
    BLAX_FIELD_AT(staffChangeDepts134, 70),
    BLAX_FIELD_AT(borrow, 72),
    BLAX_FIELD_AT(repayLoan, 78),
};
// Three single bytes come first, so the 6-byte numbers start at the odd offset 3. The encoded form
// therefore cannot depend on the alignment of the struct in memory.
const FieldAt<HistoryRecord> kHistoryRecordLayout[] = {
    BLAX_FIELD_AT(recordNumber, 0),        BLAX_FIELD_AT(areaLetter, 1),
    BLAX_FIELD_AT(periodNumber, 2),        BLAX_FIELD_AT(marketTotalSales, 3),
    BLAX_FIELD_AT(potential, 9),           BLAX_FIELD_AT(avgMarkup, 33),
    BLAX_FIELD_AT(marketPriceLevel, 57),   BLAX_FIELD_AT(marketDemandFactor, 63),
    BLAX_FIELD_AT(storeNetProfit, 69),     BLAX_FIELD_AT(storeSales, 93),
    BLAX_FIELD_AT(storeNetWorth, 117),     BLAX_FIELD_AT(storeGrossMargin, 141),
    BLAX_FIELD_AT(storeShareOfSales, 165),
};
// String fields include their length byte: startDate fills 5 to 11, and managerName fills 23 to 39
// with one length byte and sixteen characters.
const FieldAt<ActivitySummaryRecord> kActivitySummaryRecordLayout[] = {
    BLAX_FIELD_AT(areaLetter, 0),      BLAX_FIELD_AT(periodsFinished, 1),
    BLAX_FIELD_AT(periodsInGame, 2),   BLAX_FIELD_AT(numberOfStores, 3),
    BLAX_FIELD_AT(storeNumber, 4),     BLAX_FIELD_AT(startDate, 5),
    BLAX_FIELD_AT(startTime, 12),      BLAX_FIELD_AT(netWorth, 17),
    BLAX_FIELD_AT(managerName, 23),    BLAX_FIELD_AT(reserved40, 40),
    BLAX_FIELD_AT(gameFinished, 45),   BLAX_FIELD_AT(winner, 46),
    BLAX_FIELD_AT(lastPlayedDate, 47), BLAX_FIELD_AT(lastPlayedTime, 54),
};
const FieldAt<SystemLogRecord> kSystemLogRecordLayout[] = {
    BLAX_FIELD_AT(logDate, 0),         BLAX_FIELD_AT(logTime, 7),
    BLAX_FIELD_AT(lastAreaLetter, 14), BLAX_FIELD_AT(reserved15, 15),
    BLAX_FIELD_AT(lastGameKey, 19),
};

// Entries must be in file order, since each offset is checked against the end of the entry before
// it. The array reference lets the compiler deduce the number of entries.
template <class R, std::size_t N>
void expectLayout(const FieldAt<R> (&table)[N]) {
  std::size_t next = 0;
  for (const auto& field : table) {
    SCOPED_TRACE(field.name);
    // Equality catches an overlap as well as a gap. A field added to the record but not to the
    // table shows up here or in the final size check.
    EXPECT_EQ(field.offset, next) << "the table leaves a gap";
    // A fresh zeroed record for each entry means that just the marked field may produce nonzero
    // bytes.
    R r{};
    const Bytes expected = field.set(r);
    const auto bytes = r.encode();
    // A failed ASSERT returns from this helper only, so the caller still goes on to the next
    // record's table.
    ASSERT_LE(field.offset + expected.size(), R::kSize);
    for (std::size_t i = 0; i < R::kSize; ++i) {
      const bool inField = i >= field.offset && i < field.offset + expected.size();
      // Bytes outside the field must be zero, which catches a value written to a second place or
      // running into its neighbour.
      EXPECT_EQ(bytes[i], inField ? expected[i - field.offset] : 0) << "byte " << i;
    }
    // Comparing whole records also tests the reading side: a decoder that took the field from
    // another offset would give a different record.
    EXPECT_EQ(R::decode(bytes), r);
    next = field.offset + expected.size();
  }
  // After the last entry, next is the sum of all field sizes, so a table that lacks its tail fails
  // here.
  EXPECT_EQ(next, R::kSize) << "the table does not reach the end of the record";
}

TEST(RecordLayout, EveryFieldSitsAtItsOffset) {
  expectLayout(kStoreDetailRecordLayout);
  expectLayout(kDecisionRecordLayout);
  expectLayout(kHistoryRecordLayout);
  expectLayout(kActivitySummaryRecordLayout);
  expectLayout(kSystemLogRecordLayout);
}

// Factors are numbered from 1 and take six bytes each: factor 82 starts at 81 * 6 = 486 and factor
// 163 at 162 * 6 = 972.
TEST(RecordLayout, FactorNIsAtSixTimesNMinusOne) {
  FactorTable t;
  t[1] = 1;
  t[163] = -1;
  t[82] = 100;
  const auto bytes = t.encode();
  // 1 and -1 differ just in the top bit of the last byte, the sign.
  const std::array<std::uint8_t, 6> one{0x81, 0, 0, 0, 0, 0}, minusOne{0x81, 0, 0, 0, 0, 0x80},
      hundred{0x87, 0, 0, 0, 0, 0x48};
  EXPECT_TRUE(std::equal(one.begin(), one.end(), bytes.begin()));
  EXPECT_TRUE(std::equal(hundred.begin(), hundred.end(), bytes.begin() + 6 * 81));
  EXPECT_TRUE(std::equal(minusOne.begin(), minusOne.end(), bytes.begin() + 6 * 162));
  EXPECT_EQ(FactorTable::decode(bytes)[82], Real6(100));
}

// A count of the fields that are not zero (or empty), to see that a record carries nothing
// beyond what was written.
struct NonZeroFields {
  // Read by the caller after the walk, so forEachField has to call the caller's own object and not
  // a copy.
  int count = 0;
  void operator()(std::uint8_t v) { count += v != 0; }
  void operator()(char v) { count += v != 0; }
  void operator()(std::int16_t v) { count += v != 0; }
  void operator()(Real6 v) { count += !v.isZero(); }
  // A string counts as one field by its length alone. Bytes stored behind a zero length are not
  // counted.
  template <std::size_t N>
  void operator()(const PString<N>& v) {
    count += v.length() != 0;
  }
  // Elements are counted one by one through the overload for their type, so an array with four
  // nonzero elements adds 4.
  template <class T, std::size_t N>
  void operator()(const OneBased<T, N>& items) {
    for (const T& item : items) (*this)(item);
  }
};

TEST(StoreDetailRecord, InitializerRecordIsAnEmptyStore) {
  std::array<std::uint8_t, StoreDetailRecord::kSize> bytes{};
  // With four stores to an area, the third store of the second area has number 1 * 4 + 3 = 7.
  bytes[0] = 7;  // area B, store 3
  bytes[1] = 'B';
  bytes[3] = 3;
  const auto store = StoreDetailRecord::decode(bytes);
  EXPECT_EQ(store.recordNumber, 7);
  EXPECT_EQ(store.areaLetter, 'B');
  EXPECT_EQ(store.submittedPeriod, 0);
  EXPECT_EQ(store.storeNumber, 3);
  EXPECT_EQ(store.staffDepts134, 0);
  EXPECT_EQ(store.staffDept2, 0);
  NonZeroFields nonZero;
  StoreDetailRecord::forEachField(store, nonZero);
  // The exact total covers the fields not named above: a stray nonzero value in one of them would
  // raise it past 3.
  EXPECT_EQ(nonZero.count, 3);  // recordNumber, areaLetter, storeNumber
  EXPECT_EQ(store.encode(), bytes);
}

TEST(ActivitySummaryRecord, LongManagerNameKeepsSixteenCharacters) {
  ActivitySummaryRecord summary;
  // Twenty letters go into a capacity of sixteen, so Q to T are dropped on assignment, before
  // anything is encoded.
  summary.managerName = "ABCDEFGHIJKLMNOPQRST";
  EXPECT_EQ(summary.managerName.text(), "ABCDEFGHIJKLMNOP");
  const auto bytes = summary.encode();
  EXPECT_EQ(bytes[23], 16);
  // The length byte is at 23 and the characters at 24 to 39, so the sixteenth letter, P, is the
  // last byte before the field at 40.
  EXPECT_EQ(bytes[23 + 16], 'P');
  EXPECT_EQ(bytes[40], 0) << "the name ran into the next field";
  EXPECT_EQ(ActivitySummaryRecord::decode(bytes).managerName.text(), "ABCDEFGHIJKLMNOP");
}

TEST(PString, TextLengthAndStoredBytes) {
  struct Case {
    std::string assigned;
    std::string text;
  };
  // With a capacity of 3 the cases are empty, exactly full, one too long, and a text with a zero
  // byte inside. The last needs an explicit length, because building a string from a plain literal
  // would stop at the zero.
  for (const Case& c : {Case{"", ""}, Case{"A00", "A00"}, Case{"ABCD", "ABC"},
                        Case{std::string("A\0B", 3), std::string("A\0B", 3)}}) {
    PString<3> s(c.assigned);
    EXPECT_EQ(s.text(), c.text);
    EXPECT_EQ(s.length(), c.text.size());
    // The filler makes a byte that encode leaves untouched visible. Starting from zeros would hide
    // a tail that was never written.
    std::array<std::uint8_t, 4> bytes{0xEE, 0xEE, 0xEE, 0xEE};
    s.encode(bytes.data());
    EXPECT_EQ(bytes[0], c.text.size());
    for (std::size_t i = c.text.size(); i < 3; ++i) EXPECT_EQ(bytes[1 + i], 0) << "not cleared";
  }
}

// The readable length is capped at the capacity, but the stored length byte is kept: 255 reads as
// 4 characters and is still written back as 255. Correcting the byte on decode would break the
// exact round trip.
TEST(PString, LengthByteAboveCapacityReadsCapacity) {
  for (std::uint8_t lengthByte : {4, 7, 255}) {
    const std::array<std::uint8_t, 5> bytes{lengthByte, '1', '2', '3', '4'};
    const auto s = PString<4>::decode(bytes.data());
    EXPECT_EQ(s.length(), 4);
    EXPECT_EQ(s.text(), "1234");
    std::array<std::uint8_t, 5> again{};
    s.encode(again.data());
    EXPECT_EQ(again, bytes);
  }
}

TEST(PString, ReassigningAShorterTextClearsTheOldTail) {
  PString<6> a("YYMMDD");
  a.assign("AB");
  // Equality compares the stored bytes, tail included, so this holds only if assign has zeroed the
  // four positions that held MMDD.
  EXPECT_EQ(a, PString<6>("AB"));
}

TEST(PString, BytesAfterTheTextSurviveARoundTrip) {
  // The length is 2, so the last four bytes are not part of the text, yet decode has to keep them
  // for encode to return the same block.
  const std::array<std::uint8_t, 7> bytes{2, 'O', 'K', 'x', 'y', 0x80, 0xFF};
  const auto s = PString<6>::decode(bytes.data());
  EXPECT_EQ(s.text(), "OK");
  std::array<std::uint8_t, 7> again{};
  s.encode(again.data());
  EXPECT_EQ(again, bytes);
  EXPECT_NE(s, PString<6>("OK")) << "the stored bytes differ, so the strings differ";
}

TEST(Int16Field, SignedLowByteFirst) {
  DecisionRecord d;
  d.staffChangeDept2 = -1;
  // -32768 is 0x8000, stored as 00 80. It is the lowest value the type holds.
  d.staffChangeDepts134 = std::int16_t{-32768};
  auto bytes = d.encode();
  EXPECT_EQ(bytes[68], 0xFF);
  EXPECT_EQ(bytes[69], 0xFF);
  EXPECT_EQ(bytes[70], 0x00);
  EXPECT_EQ(bytes[71], 0x80);
  // FF 7F read low byte first is 0x7FFF = 32767. Reading it high byte first would give a negative
  // number.
  bytes[68] = 0xFF;
  bytes[69] = 0x7F;
  EXPECT_EQ(DecisionRecord::decode(bytes).staffChangeDept2, 32767);
}

// The generator is passed by reference so that its sequence continues from one record type to the
// next. A copy would restart each type on the same bytes.
template <class R>
void expectRandomBlocksRoundTrip(std::mt19937& rng) {
  SCOPED_TRACE(typeid(R).name());
  // Draws int and narrows later, because the standard does not allow 8-bit types for this
  // distribution.
  std::uniform_int_distribution<int> byte(0, 255);
  std::array<std::uint8_t, R::kSize> bytes{};
  for (int i = 0; i < 3000; ++i) {
    // Every third block leans on the special bytes: exponent 0, length bytes above n.
    const int lean = i % 3;
    for (auto& b : bytes) {
      const int v = byte(rng);
      // When i % 3 is 0 the drawn value is kept. Otherwise 0 to 63 become 0 and 64 to 127 become
      // 255, so each extreme comes up about one time in four instead of one in 256.
      b = static_cast<std::uint8_t>(lean == 0 ? v : (v < 64 ? 0 : (v < 128 ? 255 : v)));
    }
    auto expected = bytes;
    // A Real6 with exponent byte 0 is zero whatever its other bytes hold, and encode writes it as
    // six zeros. The expected block needs the same change or such blocks would not match.
    test_support::canonicalizeZeros<R>(expected);
    const R decoded = R::decode(bytes);
    ASSERT_EQ(decoded.encode(), expected) << "block " << i;
    // Decoding the encoded form again must give an equal record, so the change made to zeros loses
    // nothing that equality sees.
    ASSERT_EQ(R::decode(decoded.encode()), decoded) << "block " << i;
  }
}

TEST(RecordCodec, RandomBlocksRoundTrip) {
  // A fixed seed repeats the same blocks on each run with the same standard library, so a reported
  // block number can be reproduced. Inserting a record type above others changes the blocks those
  // get.
  std::mt19937 rng(20261218);
  expectRandomBlocksRoundTrip<StoreDetailRecord>(rng);
  expectRandomBlocksRoundTrip<DecisionRecord>(rng);
  expectRandomBlocksRoundTrip<HistoryRecord>(rng);
  expectRandomBlocksRoundTrip<ActivitySummaryRecord>(rng);
  expectRandomBlocksRoundTrip<SystemLogRecord>(rng);
  expectRandomBlocksRoundTrip<FactorTable>(rng);
}

TEST(RecordCodec, ZeroWithGarbageIsWrittenAsSixZeroBytes) {
  std::array<std::uint8_t, HistoryRecord::kSize> bytes{};
  // The field covers bytes 3 to 8, with the exponent first and the sign bit in byte 8.
  bytes[3] = 0;  // marketTotalSales: exponent 0, other bytes set
  bytes[4] = 0x12;
  bytes[8] = 0x80;
  const auto h = HistoryRecord::decode(bytes);
  EXPECT_TRUE(h.marketTotalSales.isZero());
  const auto again = h.encode();
  for (int i = 3; i < 9; ++i) EXPECT_EQ(again[i], 0);
}

TEST(MarketState, ShiftHistoryMovesEverySlotBackAndDropsTheOldest) {
  MarketState m;
  const int area = 2;  // C: history records 13..18
  for (int k = 1; k <= 6; ++k) {
    m.historyRecords[k].recordNumber = static_cast<std::uint8_t>(area * 6 + k);
    // Slots run from newest to oldest: periods 9 down to 4 in slots 1 to 6, with period 10 waiting
    // in currentMarket.
    m.historyRecords[k].periodNumber = static_cast<std::uint8_t>(10 - k);
    m.historyRecords[k].marketTotalSales = Real6(1000 * k);
  }
  m.currentMarket.recordNumber = 99;  // whatever it held, slot 1 gets the area's first number
  m.currentMarket.periodNumber = 10;
  m.currentMarket.marketTotalSales = 42;
  // The shift works in place, so the old slots have to be copied first for comparison.
  const auto before = m.historyRecords;

  shiftHistory(m, area);

  EXPECT_EQ(m.historyRecords[1].recordNumber, 13);
  EXPECT_EQ(m.historyRecords[1].periodNumber, 10);
  EXPECT_EQ(m.historyRecords[1].marketTotalSales, Real6(42));
  for (int k = 2; k <= 6; ++k) {
    SCOPED_TRACE(k);
    // Record numbers belong to the slot and do not travel with the contents: slot 2 keeps number
    // 14 while it takes period 9 from slot 1. Period 4, formerly in slot 6, is gone.
    EXPECT_EQ(m.historyRecords[k].recordNumber, area * 6 + k);
    EXPECT_EQ(m.historyRecords[k].periodNumber, before[k - 1].periodNumber);
    EXPECT_EQ(m.historyRecords[k].marketTotalSales, before[k - 1].marketTotalSales);
  }
  EXPECT_EQ(m.currentMarket.periodNumber, 10) << "currentMarket is copied, not moved";
}

TEST(OneBased, AnIndexOutsideItsRangeIsARangeCheckError) {
  OneBased<int, 4> departments;
  departments[1] = 7;
  departments[4] = 9;
  EXPECT_EQ(departments[1] + departments[4], 16);
  // Tests just below the range, just above it and far outside it.
  for (std::size_t bad : {std::size_t{0}, std::size_t{5}, std::size_t{300}}) {
    SCOPED_TRACE(bad);
    try {
      departments[bad] = 1;
      // Reached only if the bad index was accepted. FAIL returns from the test, so later indexes
      // are then not tried.
      FAIL() << "no error";
    } catch (const FatalError& e) {
      EXPECT_EQ(e.code(), kRangeCheck);
    }
  }
}

}  // namespace
}  // namespace blax
