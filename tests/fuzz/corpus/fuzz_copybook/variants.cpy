      * RECORD VARIANTS: ONE RECORD TYPE PER KIND OF RECORD
       01  BANK-RECORD.
           05  REC-KIND                PIC X.
           05  HEADER-DATA.
               10  BANK-NAME           PIC X(20).
               10  RUN-DATE            PIC 9(8).
           05  DETAIL-DATA REDEFINES HEADER-DATA.
               10  ACCOUNT             PIC X(10).
               10  AMOUNT              PIC S9(9)V99 COMP-3.
               10  VALUE-DATE          PIC 9(8).
               10  VALUE-YMD REDEFINES VALUE-DATE.
                   15  VALUE-YEAR      PIC 9(4).
                   15  VALUE-MONTH     PIC 99.
                   15  VALUE-DAY       PIC 99.
           05  TRAILER-DATA REDEFINES HEADER-DATA.
               10  RECORD-COUNT        PIC 9(7) COMP.
           05  CHECKSUM                PIC X(4).
