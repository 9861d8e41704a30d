/*
 * Turns the visit order of each record type into a table of named entries with byte offsets, and
 * reads single values out of encoded bytes with it. buildFields walks Record::forEachField
 * alongside a list of base names and adds up field widths to get each offset; recordFields keeps
 * the result for the rest of the run. fieldNumber, fieldText and firstDifferentField then work
 * from such entries and the raw bytes, without decoding a whole record. Name lists, visit order
 * and encoded order therefore have to agree.
 */
#include "records/field_names.h"

#include <array>
#include <charconv>
#include <type_traits>

// Last: no I/O in this file.
#include "records/no_io.h"

namespace blax {

namespace {

// Names pair with fields by position alone. An array field has one name here, and buildFields adds
// the [1], [2] and so on. The asserts below compare counts only, so two swapped names still
// compile and would label each other's bytes.
constexpr std::array<std::string_view, 80> kStoreNames = {
    "recordNumber",
    "areaLetter",
    "submittedPeriod",
    "storeNumber",
    "cash",
    "emergencyLoan",
    "totalCashOutlay",
    "fixturesEquipment",
    "notesPayable",
    "fixedLiabilities",
    "goodsAvailable",
    "inventory",
    "averageInventory",
    "staffDepts134",
    "staffDept2",
    "satisfactionDepts134",
    "satisfactionDept2",
    "netWorthToFixedAssets",
    "totalSales",
    "marketShare",
    "deptMarketSharePercent",
    "deptSales",
    "deptSalesPercent",
    "totalCostOfGoods",
    "costOfGoodsPercent",
    "deptCostOfGoods",
    "deptCostRatio",
    "grossMargin",
    "grossMarginPercent",
    "deptGrossMargin",
    "deptGrossMarginPercent",
    "staffCostDepts134",
    "staffCostDepts134Percent",
    "overtimeDepts134",
    "overtimeDepts134Percent",
    "staffCostDept2",
    "staffCostDept2Percent",
    "overtimeDept2",
    "overtimeDept2Percent",
    "advertisingCost",
    "advertisingPercent",
    "promotionsCost",
    "promotionsPercentOfSales",
    "interestPaid",
    "interestPercent",
    "otherExpenses",
    "otherExpensesPercent",
    "totalExpenses",
    "totalExpensesPercent",
    "fixedCosts",
    "fixedCostsPercent",
    "netOperatingMargin",
    "netOperatingMarginPercent",
    "otherIncome",
    "otherIncomePercent",
    "netProfit",
    "netProfitPercent",
    "totalInventory",
    "accountsReceivable",
    "totalAssets",
    "accountsPayable",
    "totalLiabilities",
    "netWorth",
    "totalMarketingLoss",
    "deptMarketingLoss",
    "totalStockOuts",
    "deptStockOuts",
    "deptStockTurns",
    "hoursNeededDepts134",
    "hoursNeededDept2",
    "salesPerSquareFoot",
    "customerCount",
    "saleItemsWeighted",
    "deptSaleItemsCost",
    "deptMarkupGap",
    "hoursOverloadDepts134",
    "minimumHoursDepts134",
    "minimumHoursDept2",
    "capacityHoursDepts134",
    "capacityHoursDept2",
};

constexpr std::array<std::string_view, 13> kDecisionNames = {
    "recordNumber",        "areaLetter", "reserved2",   "storeNumber",       "marginPercent",
    "goodsOrdered",        "saleItems",  "advertising", "promotionsPercent", "staffChangeDept2",
    "staffChangeDepts134", "borrow",     "repayLoan",
};

constexpr std::array<std::string_view, 13> kHistoryNames = {
    "recordNumber",  "areaLetter",       "periodNumber",       "marketTotalSales", "potential",
    "avgMarkup",     "marketPriceLevel", "marketDemandFactor", "storeNetProfit",   "storeSales",
    "storeNetWorth", "storeGrossMargin", "storeShareOfSales",
};

constexpr std::array<std::string_view, 14> kSummaryNames = {
    "areaLetter",   "periodsFinished", "periodsInGame",  "numberOfStores", "storeNumber",
    "startDate",    "startTime",       "netWorth",       "managerName",    "reserved40",
    "gameFinished", "winner",          "lastPlayedDate", "lastPlayedTime",
};

constexpr std::array<std::string_view, 5> kSystemLogNames = {
    "logDate", "logTime", "lastAreaLetter", "reserved15", "lastGameKey",
};

// A OneBased field is one call of the visitor whatever its length, which matches the single name
// it has in its list.
template <class Record>
constexpr std::size_t fieldCount() {
  Record r{};
  std::size_t n = 0;
  Record::forEachField(r, [&](auto&) { ++n; });
  return n;
}
// A field added without a name stops the build here; otherwise names[index++] in buildFields would
// run past the list.
static_assert(fieldCount<StoreDetailRecord>() == kStoreNames.size());
static_assert(fieldCount<DecisionRecord>() == kDecisionNames.size());
static_assert(fieldCount<HistoryRecord>() == kHistoryNames.size());
static_assert(fieldCount<ActivitySummaryRecord>() == kSummaryNames.size());
static_assert(fieldCount<SystemLogRecord>() == kSystemLogNames.size());

// The primary template has no body, so a field type without a specialization fails to compile in
// buildFields instead of getting a wrong kind.
template <class T>
struct Scalar;
template <>
struct Scalar<std::uint8_t> {
  static constexpr RecordField::Kind kKind = RecordField::Kind::kByte;
};
template <>
struct Scalar<char> {
  static constexpr RecordField::Kind kKind = RecordField::Kind::kChar;
};
template <>
struct Scalar<std::int16_t> {
  static constexpr RecordField::Kind kKind = RecordField::Kind::kInt16;
};
template <>
struct Scalar<Real6> {
  static constexpr RecordField::Kind kKind = RecordField::Kind::kReal6;
};
template <std::size_t N>
struct Scalar<PString<N>> {
  static constexpr RecordField::Kind kKind = RecordField::Kind::kText;
};

template <class T>
constexpr bool kIsArray = false;
template <class T, std::size_t N>
constexpr bool kIsArray<OneBased<T, N>> = true;

// The probe supplies only the field types; its values are not used. Offsets are a running sum of
// packed widths, not member offsets of the C++ struct, so padding plays no part.
template <class Record, std::size_t N>
std::vector<RecordField> buildFields(const std::array<std::string_view, N>& names) {
  std::vector<RecordField> fields;
  Record probe{};
  std::size_t index = 0;
  std::size_t offset = 0;
  Record::forEachField(probe, [&](auto& field) {
    using T = std::remove_cvref_t<decltype(field)>;
    // The view points into the constant name lists, so the base stored in each entry stays valid
    // for the whole run.
    const std::string_view base = names[index++];
    if constexpr (kIsArray<T>) {
      using E = std::remove_cvref_t<decltype(*field.begin())>;
      // Four Real6 elements starting at offset 10 become entries [1] to [4] at 10, 16, 22 and 28,
      // and leave offset at 34 for the next field.
      for (std::size_t d = 1; d <= T::size(); ++d) {
        fields.push_back({std::string(base) + '[' + std::to_string(d) + ']', base,
                          static_cast<int>(d), offset, kFieldWidth<E>, Scalar<E>::kKind});
        offset += kFieldWidth<E>;
      }
    } else {
      fields.push_back({std::string(base), base, 0, offset, kFieldWidth<T>, Scalar<T>::kKind});
      offset += kFieldWidth<T>;
    }
  });
  return fields;
}

// The shortest form of a double needs at most 24 characters, so the buffer suffices. to_chars
// writes no terminating zero, hence the explicit end pointer.
std::string shortest(double v) {
  char buffer[40];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

// The pointer's type alone selects the overload; callers pass null and it is not dereferenced.
constexpr const auto& namesOf(const StoreDetailRecord*) { return kStoreNames; }
constexpr const auto& namesOf(const DecisionRecord*) { return kDecisionNames; }
constexpr const auto& namesOf(const HistoryRecord*) { return kHistoryNames; }
constexpr const auto& namesOf(const ActivitySummaryRecord*) { return kSummaryNames; }
constexpr const auto& namesOf(const SystemLogRecord*) { return kSystemLogNames; }

}  // namespace

template <class Record>
const std::vector<RecordField>& recordFields() {
  // Built once per Record type, on the first call, so references to the list and pointers to its
  // entries stay valid afterwards.
  static const auto fields = buildFields<Record>(namesOf(static_cast<const Record*>(nullptr)));
  return fields;
}

template <class Record>
std::span<const std::string_view> recordFieldBaseNames() {
  return namesOf(static_cast<const Record*>(nullptr));
}

// The span must reach at least field.offset + field.width; no bounds are checked here.
double fieldNumber(const RecordField& field, std::span<const std::uint8_t> record) {
  const std::uint8_t* at = record.data() + field.offset;
  switch (field.kind) {
    case RecordField::Kind::kReal6:
      return Real6::decode(at).toDouble();
    case RecordField::Kind::kByte:
    case RecordField::Kind::kChar:
      return at[0];
    case RecordField::Kind::kInt16:
      // Low byte first: 0xFF 0xFF combine to 65535, which the cast turns into -1.
      return static_cast<std::int16_t>(at[0] | at[1] << 8);
    case RecordField::Kind::kText:
      return 0;
  }
  return 0;
}

std::string fieldText(const RecordField& field, std::span<const std::uint8_t> record) {
  const std::uint8_t* at = record.data() + field.offset;
  switch (field.kind) {
    case RecordField::Kind::kChar:
      return std::string(1, static_cast<char>(at[0]));
    case RecordField::Kind::kText: {
      // The length byte may exceed the field, so it is capped as PString::length does: width 21
      // with a length byte of 200 yields 20 characters.
      const std::size_t length = std::min<std::size_t>(at[0], field.width - 1);
      return std::string(reinterpret_cast<const char*>(at + 1), length);
    }
    default:
      return shortest(fieldNumber(field, record));
  }
}

// Compares raw bytes, so texts that read alike but differ after their end count as different. Both
// spans must cover the whole record.
template <class Record>
const RecordField* firstDifferentField(std::span<const std::uint8_t> a,
                                       std::span<const std::uint8_t> b) {
  for (const RecordField& f : recordFields<Record>()) {
    for (std::size_t i = f.offset; i < f.offset + f.width; ++i) {
      if (a[i] != b[i]) return &f;
    }
  }
  return nullptr;
}

// The header only declares these templates, so other source files can link only to the
// instantiations listed here. A new record type needs a line below and a namesOf overload.
#define BLAX_RECORD_FIELDS(Record)                                                       \
  template const std::vector<RecordField>& recordFields<Record>();                       \
  template std::span<const std::string_view> recordFieldBaseNames<Record>();             \
  template const RecordField* firstDifferentField<Record>(std::span<const std::uint8_t>, \
                                                          std::span<const std::uint8_t>);
BLAX_RECORD_FIELDS(StoreDetailRecord)
BLAX_RECORD_FIELDS(DecisionRecord)
BLAX_RECORD_FIELDS(HistoryRecord)
BLAX_RECORD_FIELDS(ActivitySummaryRecord)
BLAX_RECORD_FIELDS(SystemLogRecord)
#undef BLAX_RECORD_FIELDS

}  // namespace blax
