// Puts plain text (paths, names) on the clipboard. The asynchronous clipboard
// needs a secure context and the page's focus; where it is missing or refuses,
// the text goes through a selected field and the copy command.
export async function writeClipboardText(text: string): Promise<void> {
  try {
    await navigator.clipboard.writeText(text);
    return;
  } catch {
    // Falls back below.
  }
  const field = document.createElement("textarea");
  field.value = text;
  field.setAttribute("readonly", "");
  field.style.position = "fixed";
  field.style.opacity = "0";
  document.body.appendChild(field);
  field.select();
  const copied = document.execCommand("copy");
  field.remove();
  if (!copied) throw "No se pudo escribir en el portapapeles";
}
