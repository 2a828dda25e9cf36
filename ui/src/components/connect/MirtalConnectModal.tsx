// "Conectar Móvil (Mirtal APK)": pairs the companion app by PIN over USB or the
// network, shows the connected phone, and sets what the phone may do here.
import { Check, LoaderCircle, RefreshCw } from "lucide-react";
import { useEffect, useRef, useState } from "react";

import { api } from "../../bridge/api";
import { formatBytes, formatCount } from "../../lib/format";
import { useAppStore } from "../../store";
import { PhoneGlyph } from "../icons/BrandMarks";
import { kCancelButton } from "../panels/DialogFrame";
import { ModalCard } from "../panels/ModalCard";
import { ErrorBox, Field, ModeSwitch, UsageBar, kFieldClass, kPrimaryButton, kSecondaryButton, usedPercent } from "./ConnectForm";
import { PcAccessSection } from "./PcAccessSection";
import {
  isPinComplete,
  kPhoneHost,
  kPhonePort,
  phoneRequest,
  pinDigits,
  type NetworkPhone,
  type UsbPhone,
} from "./phoneForm";

const kPinError = "Escribe el PIN de 6 dígitos que aparece en tu APK Mirtal Companion";

const storageColour = (percent: number) =>
  percent >= 90 ? "bg-red-500" : percent >= 75 ? "bg-amber-500" : "bg-emerald-500";

const rowClass = (chosen: boolean) =>
  `flex w-full flex-col rounded-[8px] border px-3 py-1.5 text-left text-[12px] ${
    chosen ? "border-[var(--accent)]" : "border-[var(--border-subtle)]"
  }`;

export default function MirtalConnectModal() {
  const status = useAppStore((s) => s.mirtalStatus);
  const [mode, setMode] = useState<"usb" | "wireless">("usb");
  const [host, setHost] = useState(kPhoneHost);
  const [port, setPort] = useState(kPhonePort);
  const [serial, setSerial] = useState("");
  const [pin, setPin] = useState("");
  const [busy, setBusy] = useState(false);
  const [scanning, setScanning] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const pinField = useRef<HTMLInputElement>(null);
  const store = useAppStore.getState;

  useEffect(() => {
    void store().refreshMirtalStatus(true);
    void store().refreshPcShareStatus();
    const timer = setTimeout(() => pinField.current?.focus(), 30);
    return () => clearTimeout(timer);
  }, [store]);

  const usb = status.usb_devices as UsbPhone[];
  const network = status.wireless_devices as NetworkPhone[];
  useEffect(() => {
    if (!status.adb_available && network.length > 0) setMode("wireless");
    if (usb.length > 0) setSerial((now) => now || usb[0].serial);
    if (network.length > 0) {
      setHost((now) => {
        if (now !== kPhoneHost) return now;
        setPort(network[0].port);
        return network[0].ip;
      });
    }
  }, [status.adb_available, usb, network]);

  const close = () => store().setMirtalModalOpen(false);
  const explore = () => {
    close();
    void store().navigate(store().activePane, "mirtal://root");
  };

  const connect = async () => {
    if (!isPinComplete(pin)) return setError(kPinError);
    setBusy(true);
    setError(null);
    try {
      await api.mirtalConnect(phoneRequest(mode, host, port, serial, pin));
      await store().refreshMirtalStatus();
      await store().refreshPcShareStatus();
      store().pushToast("Móvil Mirtal conectado (enlace bidireccional activo)", "success");
      explore();
    } catch (e) {
      setError(String(e));
    } finally {
      setBusy(false);
    }
  };

  const disconnect = async () => {
    setBusy(true);
    try {
      await api.mirtalDisconnect();
      await store().refreshMirtalStatus();
      await store().refreshPcShareStatus();
      setPin("");
      store().pushToast("Móvil Mirtal desconectado", "info");
      close();
    } catch {
      // The phone stays as it was; the dialog stays open.
    } finally {
      setBusy(false);
    }
  };

  const scanUsb = async () => {
    setScanning(true);
    await store().refreshMirtalStatus(true);
    setScanning(false);
  };

  const percent = usedPercent(status.used_bytes, status.total_bytes);
  return (
    <ModalCard
      height="max-h-[78vh]"
      width="max-w-[32rem]"
      title={status.connected ? `Móvil · ${status.device ?? "Android Mirtal"}` : "Conectar Móvil (Mirtal APK)"}
      subtitle="Puente nativo con el teléfono · USB Turbo o Wi-Fi Direct · archivos verificados con SHA-256"
      icon={<PhoneGlyph connected={status.connected} size={20} />}
      busy={busy}
      onClose={close}
      testId="mirtal-modal"
    >
      <div className="min-h-0 flex-1 space-y-3 overflow-y-auto px-5 py-4 text-[13px]">
        {status.connected ? (
          <>
            <div className="space-y-1.5 rounded-[12px] border border-[var(--border-subtle)] bg-[var(--surface-card)] p-3.5">
              <div className="flex items-center gap-2 font-medium">
                <Check size={15} className="text-emerald-500" />
                {status.device || "Android Mirtal"}
                <span className="rounded-full bg-[var(--accent-soft)] px-2 py-px text-[11px] text-[var(--accent)]">
                  {status.transport}
                </span>
              </div>
              <div className="text-[12px] text-[var(--text-muted)]">
                {status.android_version && `Android ${status.android_version} · `}
                {formatCount(status.file_count)} archivos indexados
              </div>
              {status.total_bytes > 0 && (
                <div className="space-y-1 pt-1">
                  <div className="flex justify-between text-[12px]">
                    <span>Almacenamiento del Móvil</span>
                    <span>{percent}%</span>
                  </div>
                  <UsageBar percent={percent} colour={storageColour(percent)} />
                  <div className="flex justify-between text-[11px] text-[var(--text-muted)]">
                    <span>{formatBytes(status.used_bytes)} usados</span>
                    <span>
                      {formatBytes(status.free_bytes)} libres de {formatBytes(status.total_bytes)}
                    </span>
                  </div>
                </div>
              )}
            </div>
            <PcAccessSection />
            <div className="flex justify-end gap-2">
              <button type="button" className={kSecondaryButton} disabled={busy} onClick={() => void disconnect()}>
                Desconectar
              </button>
              <button type="button" className={kPrimaryButton} disabled={busy} onClick={explore}>
                Explorar Móvil
              </button>
            </div>
          </>
        ) : (
          <form
            className="space-y-3"
            onSubmit={(event) => {
              event.preventDefault();
              void connect();
            }}
          >
            <div className="space-y-1 rounded-[10px] bg-[var(--surface-card)] px-3 py-2 text-[12px]">
              <p>
                <strong>Paso 1:</strong> Abre <strong>Mirtal Companion</strong> en tu teléfono → pestaña{" "}
                <strong>Conectar</strong> → pulsa <strong>Iniciar</strong>.
              </p>
              <p>
                <strong>Paso 2:</strong> Elige el modo abajo y escribe el <strong>PIN de 6 dígitos</strong>.
              </p>
            </div>
            <ModeSwitch
              value={mode}
              disabled={busy}
              options={[
                ["usb", "USB Turbo (Cable)"],
                ["wireless", "Wi-Fi Direct / Red"],
              ]}
              onChange={setMode}
            />
            {mode === "usb" ? (
              <div className="space-y-1.5">
                <div className="flex items-center justify-between text-[12px]">
                  <span>Dispositivos Android por USB ({status.adb_available ? "ADB listo" : "Sin ADB"})</span>
                  <button type="button" className={kSecondaryButton} onClick={() => void scanUsb()}>
                    <RefreshCw size={13} className={scanning ? "animate-spin" : ""} />
                    Buscar USB
                  </button>
                </div>
                {!status.adb_available ? (
                  <p className="text-[12px] text-[var(--text-muted)]">
                    No se detectó adb.exe en esta PC. Puedes usar Wi-Fi Direct / Red o Anclaje USB sin instalar nada.
                  </p>
                ) : usb.length === 0 ? (
                  <p className="text-[12px] text-[var(--text-muted)]">
                    Conecta el cable USB con Depuración USB activada y pulsa Buscar USB.
                  </p>
                ) : (
                  usb.map((phone) => (
                    <button
                      key={phone.serial}
                      type="button"
                      className={rowClass(phone.serial === serial)}
                      onClick={() => setSerial(phone.serial)}
                    >
                      <span className="font-medium">{phone.model}</span>
                      <span className="text-[var(--text-muted)]">
                        {phone.serial} · {phone.state}
                      </span>
                    </button>
                  ))
                )}
              </div>
            ) : (
              <div className="space-y-2">
                {network.length > 0 && (
                  <div className="space-y-1.5">
                    <div className="text-[12px]">Teléfonos Mirtal detectados automáticamente (UDP 8788):</div>
                    {network.map((phone) => (
                      <button
                        key={`${phone.ip}:${phone.port}`}
                        type="button"
                        className={rowClass(phone.ip === host)}
                        onClick={() => {
                          setHost(phone.ip);
                          setPort(phone.port);
                        }}
                      >
                        <span className="font-medium">{phone.device}</span>
                        <span className="text-[var(--text-muted)]">
                          {phone.ip}:{phone.port}
                        </span>
                      </button>
                    ))}
                  </div>
                )}
                <Field label="IP del teléfono (Wi-Fi Direct: 192.168.49.1 o IP local)">
                  <input
                    className={kFieldClass}
                    value={host}
                    placeholder="192.168.49.1"
                    disabled={busy}
                    onChange={(e) => setHost(e.target.value)}
                  />
                </Field>
                <Field label="Puerto">
                  <input
                    type="number"
                    className={kFieldClass}
                    value={port || ""}
                    disabled={busy}
                    onChange={(e) => setPort(Number(e.target.value) || 0)}
                  />
                </Field>
              </div>
            )}
            <Field label="Código PIN de emparejamiento (6 dígitos en tu teléfono)">
              <input
                ref={pinField}
                inputMode="numeric"
                data-testid="mirtal-pin"
                className={`${kFieldClass} text-center font-mono text-[22px] tracking-[0.4em]`}
                value={pin}
                placeholder="000000"
                disabled={busy}
                onChange={(e) => setPin(pinDigits(e.target.value))}
                onKeyDown={(e) => {
                  // Enter answers even while the button is disabled by a short PIN.
                  if (e.key !== "Enter") return;
                  e.preventDefault();
                  if (!busy) void connect();
                }}
              />
            </Field>
            <PcAccessSection />
            <ErrorBox error={error} />
            <div className="flex justify-end gap-2">
              <button type="button" className={kCancelButton} disabled={busy} onClick={close}>
                Cancelar
              </button>
              <button type="submit" className={kPrimaryButton} disabled={busy || !isPinComplete(pin)}>
                {busy && <LoaderCircle size={14} className="animate-spin" />}
                {busy ? "Conectando..." : "Conectar con PIN"}
              </button>
            </div>
          </form>
        )}
      </div>
    </ModalCard>
  );
}
