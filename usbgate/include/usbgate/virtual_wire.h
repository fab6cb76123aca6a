/* The wire between libUsbGate's virtual backend and a keyvane-vkbd process.
 *
 * Each virtual keyboard listens on a Unix SOCK_SEQPACKET socket "<name>.sock" in the virtual
 * folder ($USBGATE_VIRTUAL_DIR, default $XDG_RUNTIME_DIR/keyvane-vkbd/). The socket file exists
 * exactly while the keyboard is plugged in: it is created on plug and removed on unplug, so the
 * library watches the folder with inotify. When the keyboard is unplugged it also closes every
 * connection.
 *
 * Every packet is one report: one interface byte followed by the report's bytes.
 *   host -> keyboard: USBGATE_WIRE_CTRL + 64 command bytes; USBGATE_WIRE_STAT + 2 status bytes
 *   keyboard -> host: USBGATE_WIRE_CTRL + 64 answer bytes; USBGATE_WIRE_CONS + event report bytes
 */
#ifndef USBGATE_VIRTUAL_WIRE_H
#define USBGATE_VIRTUAL_WIRE_H

#define USBGATE_WIRE_CTRL 0x01
#define USBGATE_WIRE_CONS 0x02
#define USBGATE_WIRE_STAT 0x03

/* Largest packet either side sends: interface byte + 64-byte report. */
#define USBGATE_WIRE_MAX_PACKET 65

#define USBGATE_VIRTUAL_SOCKET_SUFFIX ".sock"

#endif
