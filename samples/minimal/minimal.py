#!/usr/bin/env python3
# A minimal contestant: it names its author, and plays the leftmost column with room.
import sys

try:
    with open("ZOLVA.SIS", "rb") as question:
        lines = question.read(4096).decode("latin-1").split("\n")
except OSError:
    sys.exit(3)  # no question
lines = [line[:-1] if line.endswith("\r") else line for line in lines]

if lines[0] == "0":
    with open("ZOLVA.VAL", "wb") as answer:
        answer.write(b"Minimal in Python\r\n")
    sys.exit(0)

rows = lines[1:7]
if lines[0] not in ("1", "2") or len(rows) < 6 or any(
        len(row) != 6 or set(row) - set("012") for row in rows):
    sys.exit(3)
rows = [list(row) for row in rows]
for col in range(6):
    if rows[0][col] != "0":
        continue  # the column is full
    row = 5
    while rows[row][col] != "0":
        row -= 1  # the piece comes to rest in the lowest empty cell
    rows[row][col] = lines[0]
    with open("ZOLVA.VAL", "wb") as answer:
        answer.write("".join("".join(r) + "\r\n" for r in rows).encode("ascii"))
    sys.exit(0)
sys.exit(3)  # the board is full: there is no move to make
