"""The reports' number formats, written independently of the program: a value rounded to
d decimals (halves away from zero) and right-aligned in w characters, wider when needed."""

from decimal import ROUND_HALF_UP, Decimal


def fixed(value, width, decimals=0):
    q = Decimal(value).quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP)
    if q == 0:
        q = abs(q)  # no "-0"
    return format(q, "f").rjust(width)


def integer(value, width):
    return str(int(value)).rjust(width)
