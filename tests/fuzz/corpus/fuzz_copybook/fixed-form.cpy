000100* CUSTOMER MASTER RECORD, FIXED FORM                              CUSTMAST
000200/ (PAGE EJECT AS A COMMENT)                                       CUSTMAST
000300  01  CUSTOMER-RECORD.                                            CUSTMAST
000400      05  CUST-ID              PIC 9(6).                          CUSTMAST
000500      05  CUST-NAME            PIC X(20).      *> THE NAME        CUSTMAST
000600D     05  DEBUG-ONLY           PIC X(99).                         CUSTMAST
000700    * A COMMENT THAT STARTS PAST COLUMN 7                         CUSTMAST
000800      05  CUST-STATUS          PIC X VALUE 'A'.                   CUSTMAST
000900          88  CUST-ACTIVE      VALUE 'A'.                         CUSTMAST
001000          88  CUST-CLOSED      VALUES ARE 'C' 'X'.                CUSTMAST
001100      05  CUST-BALANCE  PIC S9(7)V99 USAGE IS COMPUTATIONAL-3.    CUSTMAST
001200      05  CUST-LIMIT           PIC S9(7)V99 PACKED-DEC            CUSTMAST
001300-         IMAL.                                                   CUSTMAST
001400      05  CUST-NOTE  PIC X(60) VALUE 'LITERALS RUN TO COLUMN      CUSTMAST
001500-         ' 72. THEN GO ON'.                                      CUSTMAST
	05  CUST-SINCE		PIC 9(8).
