#!/usr/bin/env node
// SPDX-License-Identifier: Apache-2.0
// A small stand-in for the duckdb shell, on the DuckDB of the npm package
// that scripts/setup.sh installs into the build: the tests run lindrel-cli's
// statements and the commands of docs/sql.md in a real DuckDB through it.
//
// Usage: duckdb.cjs MODULES -c SQL    or    duckdb.cjs MODULES < SQL
// MODULES is the node_modules folder that holds @duckdb/node-api. The
// statements run in order in a database in memory; the rows of the last one
// are written as its column names and then its rows, each row ended by 0x1E
// and its values parted by 0x1F, NULL as nothing, in UTF-8. Extensions are
// never fetched: JSON and Parquet come inside the package.
'use strict';
const fs = require('fs');
const path = require('path');

async function main() {
    const [modules, flag, text] = process.argv.slice(2);
    const { DuckDBInstance } = require(path.join(modules, '@duckdb', 'node-api'));
    const sql = flag === '-c' ? text : fs.readFileSync(0, 'utf8');
    const db = await DuckDBInstance.create(':memory:', {
        autoinstall_known_extensions: 'false',
        autoload_known_extensions: 'false',
    });
    const connection = await db.connect();
    const statements = await connection.extractStatements(sql);
    let reader = null;
    for (let i = 0; i < statements.count; ++i) {
        const prepared = await statements.prepare(i);
        reader = await prepared.runAndReadAll();
    }
    if (!reader)
        return;
    const rows = [reader.columnNames(), ...reader.getRowsJS()];
    const text8 = rows.map(row => row.map(v => (v === null ? '' : String(v))).join('\x1f') + '\x1e');
    process.stdout.write(text8.join(''));
}

main().catch(e => {
    process.stderr.write(`${e.message}\n`);
    process.exit(1);
});
