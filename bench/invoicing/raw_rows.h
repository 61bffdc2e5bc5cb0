// What the raw Connector/C peers of the window benchmarks do with a query's rows: read every
// cell and convert it as a reader of it would, so that the peer pays what the program pays for
// the values it fetches.
#pragma once

#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstdlib>

// Reads every row of `result` (stored, not yet freed), each cell as a number; frees it and
// gives the row count.
inline long ReadEveryCellAndFree(MYSQL_RES* result) {
    const unsigned columns = mysql_num_fields(result);
    long rows = 0;
    double worth = 0;
    while (MYSQL_ROW cells = mysql_fetch_row(result)) {
        for (unsigned c = 0; c < columns; ++c)
            worth += cells[c] ? std::strtod(cells[c], nullptr) : 0.0;
        ++rows;
    }
    benchmark::DoNotOptimize(worth);
    mysql_free_result(result);
    return rows;
}
