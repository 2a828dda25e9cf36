// The language names are compared in. The runtime's own locale normally; but
// under a C or POSIX locale (LANG=C.UTF-8, common on servers and containers)
// the runtime collates by code point, capitals before lower case and accented
// initials at the ends, so names then compare in the interface's language.
const kInterfaceLanguage = "es";

function isCodePointLocale(locale: string): boolean {
  const lower = locale.toLowerCase();
  return lower.includes("-va-posix") || lower === "c" || lower === "posix" || lower === "und" || lower.startsWith("c-");
}

/** The locale to hand to `Intl.Collator`: undefined means the runtime's own. */
export function collationLocale(): string | undefined {
  const runtime = new Intl.Collator().resolvedOptions().locale;
  return isCodePointLocale(runtime) ? kInterfaceLanguage : undefined;
}
