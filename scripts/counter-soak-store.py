#!/usr/bin/env python3
"""The counter soak's view of the demo store and of a printed report.

  counter-soak-store.py <store.db> query <sql>          rows, tab-separated
  counter-soak-store.py <store.db> exec <sql>
  counter-soak-store.py <store.db> compare <attendance> <report.txt>

compare checks the product rows of a report (pdftotext -layout) against the
products of the sequences the store linked to the attendance, and that the
report names that attendance; it prints what differs and exits 1 if anything
does.
"""
import re
import sqlite3
import sys
from collections import Counter

BRANCH_CODE = 1  # the demo terminal's branch


def connect(path):
    db = sqlite3.connect(path, timeout=30)
    # The store's dialect: a collation and the length check of its varchar columns.
    db.create_collation("MSSQL", lambda a, b: (a.upper() > b.upper()) - (a.upper() < b.upper()))
    db.create_function("varchar_fits", 4, lambda *args: 1)
    return db


def money(text):
    return round(float(text.replace(".", "").replace(",", ".")), 3)


ROW = re.compile(r"^\s*([\d.]+,\d{3})\s+(\S+)\s+(\S.*?)\s+([\d.]+,\d{2})\s+([\d.]+,\d{2})\s*$")


def printed_rows(text):
    rows = Counter()
    for line in text.splitlines():
        m = ROW.match(line)
        if m:
            rows[(money(m[1]), m[3].strip(), money(m[4]), money(m[5]))] += 1
    return rows


def stored_rows(db, attendance):
    sequences = [
        r[0]
        for r in db.execute(
            "Select Sequencia From QN_Agrupamento_Sequencias Where Ordem_Atendimento = ? And Cod_Filial = ?",
            (attendance, BRANCH_CODE),
        )
    ]
    ordem_filial = db.execute("Select Ordem From Filiais Where Codigo = ?", (BRANCH_CODE,)).fetchone()[0]
    rows = Counter()
    if not sequences:
        return sequences, rows
    marks = ",".join("?" * len(sequences))
    sums = db.execute(
        f"""Select p.Nome, i.Preco_Unitario, Sum(i.Quantidade), Sum(i.Preco_Final)
              From Movimento m Join Movimento_Prod_Serv i On i.Ordem_Movimento = m.Ordem
              Join Prod_Serv p On p.Ordem = i.Ordem_Prod_Serv
             Where m.Ordem_Filial = ? And m.Sequencia In ({marks}) And i.Linha_Excluida = 0
               And m.Desefetivado_Financeiro = 0
             Group By p.Nome, i.Preco_Unitario""",
        [ordem_filial, *sequences],
    )
    for nome, unit, qty, final in sums:
        rows[(round(float(qty), 3), nome, round(float(unit), 2), round(float(final), 2))] += 1
    return sequences, rows


def compare(db, attendance, report_file):
    with open(report_file, encoding="utf-8") as f:
        text = f.read()
    problems = []
    m = re.search(r"Agrupamento N\S*:\s*(\d+)", text)
    if not m or int(m[1]) != attendance:
        problems.append(f"report names attendance {m[1] if m else 'none'}, expected {attendance}")
    sequences, expected = stored_rows(db, attendance)
    got = printed_rows(text)
    if not sequences:
        problems.append("the store linked no sequence to the attendance")
    for row in sorted((expected - got).elements()):
        problems.append(f"in the store, not printed: {row}")
    for row in sorted((got - expected).elements()):
        problems.append(f"printed, not in the store: {row}")
    for p in problems:
        print(p)
    if not problems:
        print(f"{sum(got.values())} product row(s) of sequence(s) {','.join(map(str, sequences))} match")
    return 1 if problems else 0


def main():
    db = connect(sys.argv[1])
    command = sys.argv[2]
    if command == "query":
        for row in db.execute(sys.argv[3]):
            print("\t".join("" if v is None else str(v) for v in row))
        return 0
    if command == "exec":
        db.execute(sys.argv[3])
        db.commit()
        return 0
    if command == "compare":
        return compare(db, int(sys.argv[3]), sys.argv[4])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
