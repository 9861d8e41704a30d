"""Reads the filebase files as bytes, field by field from their published layouts, so that
the tests get the figures without going through the program's own record code."""

import os


def real6(b):
    exponent = b[0]
    if exponent == 0:
        return 0.0
    fraction = ((b[5] & 0x7F) << 32) | (b[4] << 24) | (b[3] << 16) | (b[2] << 8) | b[1]
    value = (1 + fraction / 2.0 ** 39) * 2.0 ** (exponent - 129)
    return -value if b[5] & 0x80 else value


def int16(b):
    return int.from_bytes(b[:2], "little", signed=True)


# (name, offset, kind, count): kind "r" Real6, "b" byte, "h" int16; count > 1 for the
# per-department or per-store arrays, read as name[1]..name[count].
STORE_FIELDS = [
    ("cash", 4, "r", 1), ("emergencyLoan", 10, "r", 1), ("totalCashOutlay", 16, "r", 1),
    ("fixturesEquipment", 22, "r", 1), ("notesPayable", 28, "r", 1),
    ("fixedLiabilities", 34, "r", 1), ("inventory", 64, "r", 4),
    ("staffDepts134", 112, "b", 1), ("staffDept2", 113, "b", 1),
    ("satisfactionDepts134", 114, "r", 1), ("satisfactionDept2", 120, "r", 1),
    ("netWorthToFixedAssets", 126, "r", 1), ("totalSales", 132, "r", 1),
    ("marketShare", 138, "r", 1), ("deptMarketSharePercent", 144, "r", 4),
    ("deptSales", 168, "r", 4), ("deptSalesPercent", 192, "r", 4),
    ("totalCostOfGoods", 216, "r", 1), ("costOfGoodsPercent", 222, "r", 1),
    ("deptCostOfGoods", 228, "r", 4), ("grossMargin", 276, "r", 1),
    ("grossMarginPercent", 282, "r", 1), ("deptGrossMargin", 288, "r", 4),
    ("deptGrossMarginPercent", 312, "r", 4), ("staffCostDepts134", 336, "r", 1),
    ("staffCostDepts134Percent", 342, "r", 1), ("overtimeDepts134", 348, "r", 1),
    ("overtimeDepts134Percent", 354, "r", 1), ("staffCostDept2", 360, "r", 1),
    ("staffCostDept2Percent", 366, "r", 1), ("overtimeDept2", 372, "r", 1),
    ("overtimeDept2Percent", 378, "r", 1), ("advertisingCost", 384, "r", 1),
    ("advertisingPercent", 390, "r", 1), ("promotionsCost", 396, "r", 1),
    ("promotionsPercentOfSales", 402, "r", 1), ("interestPaid", 408, "r", 1),
    ("interestPercent", 414, "r", 1), ("otherExpenses", 420, "r", 1),
    ("otherExpensesPercent", 426, "r", 1), ("totalExpenses", 432, "r", 1),
    ("totalExpensesPercent", 438, "r", 1), ("fixedCosts", 444, "r", 1),
    ("fixedCostsPercent", 450, "r", 1), ("netOperatingMargin", 456, "r", 1),
    ("netOperatingMarginPercent", 462, "r", 1), ("otherIncome", 468, "r", 1),
    ("otherIncomePercent", 474, "r", 1), ("netProfit", 480, "r", 1),
    ("netProfitPercent", 486, "r", 1), ("totalInventory", 492, "r", 1),
    ("accountsReceivable", 498, "r", 1), ("totalAssets", 504, "r", 1),
    ("accountsPayable", 510, "r", 1), ("totalLiabilities", 516, "r", 1),
    ("netWorth", 522, "r", 1), ("totalMarketingLoss", 528, "r", 1),
    ("deptMarketingLoss", 534, "r", 4), ("totalStockOuts", 558, "r", 1),
    ("deptStockOuts", 564, "r", 4), ("deptStockTurns", 588, "r", 4),
    ("hoursNeededDepts134", 612, "r", 1), ("hoursNeededDept2", 618, "r", 1),
    ("salesPerSquareFoot", 624, "r", 1), ("customerCount", 630, "h", 1),
    ("minimumHoursDepts134", 692, "r", 1), ("minimumHoursDept2", 698, "r", 1),
]
DECISION_FIELDS = [
    ("marginPercent", 4, "r", 4), ("goodsOrdered", 28, "r", 4), ("saleItems", 52, "b", 4),
    ("advertising", 56, "r", 1), ("promotionsPercent", 62, "r", 1),
    ("staffChangeDept2", 68, "h", 1), ("staffChangeDepts134", 70, "h", 1),
    ("borrow", 72, "r", 1), ("repayLoan", 78, "r", 1),
]
HISTORY_FIELDS = [
    ("periodNumber", 2, "b", 1), ("marketTotalSales", 3, "r", 1),
    ("storeNetProfit", 69, "r", 4), ("storeSales", 93, "r", 4), ("storeNetWorth", 117, "r", 4),
    ("storeGrossMargin", 141, "r", 4), ("storeShareOfSales", 165, "r", 4),
]
WIDTH = {"r": 6, "b": 1, "h": 2}


def decode(block, fields):
    record = {}
    for name, offset, kind, count in fields:
        values = []
        for i in range(count):
            at = offset + WIDTH[kind] * i
            raw = block[at:at + WIDTH[kind]]
            values.append(real6(raw) if kind == "r" else int16(raw) if kind == "h" else raw[0])
        if count == 1:
            record[name] = values[0]
        else:
            for i, v in enumerate(values, 1):
                record["%s[%d]" % (name, i)] = v
    return record


def read_records(workdir, file_name, size, first, count, fields):
    with open(os.path.join(workdir, file_name), "rb") as f:
        data = f.read()
    return [decode(data[(first + i) * size:(first + i + 1) * size], fields)
            for i in range(count)]


def area_index(letter):
    return ord(letter) - ord("A")


def store_records(workdir, area, stores):
    """Store 1..stores of the area as a list indexed from 0."""
    return read_records(workdir, "BI0DR.DAT", 716, area_index(area) * 4, stores, STORE_FIELDS)


def decision_records(workdir, area, stores):
    return read_records(workdir, "BI0LD.DAT", 84, area_index(area) * 4, stores, DECISION_FIELDS)


def history_records(workdir, area):
    """History slots 1 (latest) .. 6 as a list indexed from 0."""
    return read_records(workdir, "BI0SD.DAT", 189, area_index(area) * 6, 6, HISTORY_FIELDS)
