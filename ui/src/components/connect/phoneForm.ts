// The phone dialog's rules: the PIN field and the connect request.
export interface UsbPhone {
  serial: string;
  model: string;
  state: string;
}

export interface NetworkPhone {
  ip: string;
  device: string;
  port: number;
}

export const kPhoneHost = "192.168.49.1";
export const kPhonePort = 8787;

/** Only digits, at most 8 of them. */
export function pinDigits(typed: string): string {
  return typed.replace(/\D/g, "").slice(0, 8);
}

export const isPinComplete = (pin: string) => pin.trim().length >= 4;

export function phoneRequest(mode: "usb" | "wireless", host: string, port: number, serial: string, pin: string) {
  return {
    mode,
    host: mode === "wireless" ? host.trim() : null,
    port: port > 0 ? port : kPhonePort,
    serial: mode === "usb" && serial !== "" ? serial : null,
    pin: pin.trim(),
  };
}
