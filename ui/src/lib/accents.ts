// The five accent colours the user can choose; crimson is the base palette.
export interface AccentOption {
  id: string;
  label: string;
  color: string;
}

export const kAccents: readonly AccentOption[] = [
  { id: "crimson", label: "Carmesí", color: "#E5645C" },
  { id: "sapphire", label: "Zafiro", color: "#3B82F6" },
  { id: "emerald", label: "Esmeralda", color: "#30D158" },
  { id: "violet", label: "Violeta", color: "#A855F7" },
  { id: "amber", label: "Ámbar", color: "#FF9F0A" },
];
