      *> SPDX-License-Identifier: Apache-2.0
      * Writes records of COMP-3, COMP and signed and unsigned DISPLAY
      * fields to values.dat (fixed length, no line ends) and DISPLAYs
      * the same values, one record a line, fields between '|'.
       IDENTIFICATION DIVISION.
       PROGRAM-ID. VALUES.
       ENVIRONMENT DIVISION.
       INPUT-OUTPUT SECTION.
       FILE-CONTROL.
           SELECT OUT-FILE ASSIGN TO "values.dat"
               ORGANIZATION IS SEQUENTIAL.
       DATA DIVISION.
       FILE SECTION.
       FD  OUT-FILE.
       01  OUT-RECORD.
           05  V-ZONED-S        PIC S9(5)V99.
           05  V-ZONED-U        PIC 9(6).
           05  V-PACKED-S       PIC S9(7)V99 COMP-3.
           05  V-PACKED-U       PIC 9(5) COMP-3.
           05  V-PACKED-EVEN    PIC S9(4) COMP-3.
           05  V-BIN-2          PIC S9(4) COMP.
           05  V-BIN-4          PIC S9(9) COMP.
           05  V-BIN-8          PIC S9(18) COMP.
           05  V-BIN-U          PIC 9(4) COMP.
           05  V-BIN-1          PIC S9(2) COMP.
           05  V-LEAD-SEP       PIC S9(3) SIGN LEADING SEPARATE.
           05  V-TRAIL-SEP      PIC S9(3)V9 SIGN TRAILING SEPARATE.
           05  V-LEAD           PIC S9(3) SIGN LEADING.
           05  V-RATE           PIC S9(3)V9(4).
           05  V-TEXT           PIC X(5).
       WORKING-STORAGE SECTION.
       01  E-ZONED-S            PIC -(6)9.99.
       01  E-ZONED-U            PIC Z(5)9.
       01  E-PACKED-S           PIC -(8)9.99.
       01  E-PACKED-U           PIC Z(4)9.
       01  E-PACKED-EVEN        PIC -(4)9.
       01  E-BIN-2              PIC -(4)9.
       01  E-BIN-4              PIC -(9)9.
       01  E-BIN-8              PIC -(18)9.
       01  E-BIN-U              PIC Z(3)9.
       01  E-BIN-1              PIC -(2)9.
       01  E-LEAD-SEP           PIC -(3)9.
       01  E-TRAIL-SEP          PIC -(3)9.9.
       01  E-LEAD               PIC -(3)9.
       01  E-RATE               PIC -(3)9.9(4).
       PROCEDURE DIVISION.
           OPEN OUTPUT OUT-FILE.
           MOVE 0 TO V-ZONED-S V-ZONED-U V-PACKED-S V-PACKED-U
               V-PACKED-EVEN V-BIN-2 V-BIN-4 V-BIN-8 V-BIN-U V-BIN-1
               V-LEAD-SEP V-TRAIL-SEP V-LEAD V-RATE.
           MOVE "ZERO " TO V-TEXT.
           PERFORM WRITE-ONE.
           MOVE 12345.67 TO V-ZONED-S. MOVE 123456 TO V-ZONED-U.
           MOVE 1234567.89 TO V-PACKED-S. MOVE 12345 TO V-PACKED-U.
           MOVE 1234 TO V-PACKED-EVEN. MOVE 1234 TO V-BIN-2.
           MOVE 123456789 TO V-BIN-4.
           MOVE 123456789012345678 TO V-BIN-8.
           MOVE 4321 TO V-BIN-U. MOVE 12 TO V-BIN-1.
           MOVE 123 TO V-LEAD-SEP. MOVE 12.3 TO V-TRAIL-SEP.
           MOVE 456 TO V-LEAD. MOVE 1.2345 TO V-RATE.
           MOVE "PLUS" TO V-TEXT.
           PERFORM WRITE-ONE.
           MOVE -12345.67 TO V-ZONED-S. MOVE 654321 TO V-ZONED-U.
           MOVE -1234567.89 TO V-PACKED-S. MOVE 99999 TO V-PACKED-U.
           MOVE -1234 TO V-PACKED-EVEN. MOVE -1234 TO V-BIN-2.
           MOVE -123456789 TO V-BIN-4.
           MOVE -123456789012345678 TO V-BIN-8.
           MOVE 9999 TO V-BIN-U. MOVE -12 TO V-BIN-1.
           MOVE -123 TO V-LEAD-SEP. MOVE -12.3 TO V-TRAIL-SEP.
           MOVE -456 TO V-LEAD. MOVE -1.2345 TO V-RATE.
           MOVE "MINUS" TO V-TEXT.
           PERFORM WRITE-ONE.
           MOVE 99999.99 TO V-ZONED-S. MOVE 999999 TO V-ZONED-U.
           MOVE 9999999.99 TO V-PACKED-S. MOVE 1 TO V-PACKED-U.
           MOVE 9999 TO V-PACKED-EVEN. MOVE 9999 TO V-BIN-2.
           MOVE 999999999 TO V-BIN-4.
           MOVE 999999999999999999 TO V-BIN-8.
           MOVE 1 TO V-BIN-U. MOVE 99 TO V-BIN-1.
           MOVE 999 TO V-LEAD-SEP. MOVE 999.9 TO V-TRAIL-SEP.
           MOVE 999 TO V-LEAD. MOVE 999.9999 TO V-RATE.
           MOVE "MAX" TO V-TEXT.
           PERFORM WRITE-ONE.
           MOVE -99999.99 TO V-ZONED-S. MOVE 7 TO V-ZONED-U.
           MOVE -9999999.99 TO V-PACKED-S. MOVE 10 TO V-PACKED-U.
           MOVE -9999 TO V-PACKED-EVEN. MOVE -9999 TO V-BIN-2.
           MOVE -999999999 TO V-BIN-4.
           MOVE -999999999999999999 TO V-BIN-8.
           MOVE 10 TO V-BIN-U. MOVE -99 TO V-BIN-1.
           MOVE -999 TO V-LEAD-SEP. MOVE -999.9 TO V-TRAIL-SEP.
           MOVE -999 TO V-LEAD. MOVE -999.9999 TO V-RATE.
           MOVE "MIN" TO V-TEXT.
           PERFORM WRITE-ONE.
           MOVE -0.01 TO V-ZONED-S. MOVE 5 TO V-ZONED-U.
           MOVE 0.05 TO V-PACKED-S. MOVE 3 TO V-PACKED-U.
           MOVE -1 TO V-PACKED-EVEN. MOVE -1 TO V-BIN-2.
           MOVE -1 TO V-BIN-4. MOVE -1 TO V-BIN-8.
           MOVE 0 TO V-BIN-U. MOVE -1 TO V-BIN-1.
           MOVE -1 TO V-LEAD-SEP. MOVE -0.1 TO V-TRAIL-SEP.
           MOVE -1 TO V-LEAD. MOVE -0.0005 TO V-RATE.
           MOVE "SMALL" TO V-TEXT.
           PERFORM WRITE-ONE.
           PERFORM VARYING V-BIN-U FROM 1 BY 1 UNTIL V-BIN-U > 10
               COMPUTE V-ZONED-S = V-BIN-U * -1.11
               COMPUTE V-ZONED-U = V-BIN-U * 11
               COMPUTE V-PACKED-S = V-BIN-U * -123.45
               COMPUTE V-PACKED-EVEN = V-BIN-U - 5
               COMPUTE V-BIN-2 = V-BIN-U * -1000
               COMPUTE V-LEAD = V-BIN-U - 5
               COMPUTE V-LEAD-SEP = 5 - V-BIN-U
               COMPUTE V-TRAIL-SEP = V-BIN-U * -0.7
               COMPUTE V-RATE = V-BIN-U * -0.0009
               MOVE "LOOP" TO V-TEXT
               PERFORM WRITE-ONE
           END-PERFORM.
           CLOSE OUT-FILE.
           STOP RUN.
       WRITE-ONE.
           WRITE OUT-RECORD.
           MOVE V-ZONED-S TO E-ZONED-S. MOVE V-ZONED-U TO E-ZONED-U.
           MOVE V-PACKED-S TO E-PACKED-S. MOVE V-PACKED-U TO E-PACKED-U.
           MOVE V-PACKED-EVEN TO E-PACKED-EVEN. MOVE V-BIN-2 TO E-BIN-2.
           MOVE V-BIN-4 TO E-BIN-4. MOVE V-BIN-8 TO E-BIN-8.
           MOVE V-BIN-U TO E-BIN-U. MOVE V-BIN-1 TO E-BIN-1.
           MOVE V-LEAD-SEP TO E-LEAD-SEP.
           MOVE V-TRAIL-SEP TO E-TRAIL-SEP.
           MOVE V-LEAD TO E-LEAD. MOVE V-RATE TO E-RATE.
           DISPLAY E-ZONED-S "|" E-ZONED-U "|" E-PACKED-S "|"
               E-PACKED-U "|" E-PACKED-EVEN "|" E-BIN-2 "|" E-BIN-4 "|"
               E-BIN-8 "|" E-BIN-U "|" E-BIN-1 "|" E-LEAD-SEP "|"
               E-TRAIL-SEP "|" E-LEAD "|" E-RATE "|" V-TEXT.
