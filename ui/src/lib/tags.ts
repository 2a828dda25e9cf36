// The six colour tags a user can put on files and folders, in menu order.

export type TagColor = "red" | "blue" | "purple" | "green" | "amber" | "pink";

export interface ColorTag {
  color: TagColor;
  label: string;
  hex: string;
  /** Background class for the dots drawn in menus and lists. */
  dotClass: string;
}

export const COLOR_TAGS: readonly ColorTag[] = [
  { color: "red", label: "Urgente", hex: "#FF453A", dotClass: "bg-[#FF453A]" },
  { color: "blue", label: "Trabajo", hex: "#0A84FF", dotClass: "bg-[#0A84FF]" },
  { color: "purple", label: "Proyecto", hex: "#BF5AF2", dotClass: "bg-[#BF5AF2]" },
  { color: "green", label: "Listo", hex: "#30D158", dotClass: "bg-[#30D158]" },
  { color: "amber", label: "Revisar", hex: "#FF9F0A", dotClass: "bg-[#FF9F0A]" },
  { color: "pink", label: "Personal", hex: "#FF375F", dotClass: "bg-[#FF375F]" },
];

export function findColorTag(color: string): ColorTag | undefined {
  return COLOR_TAGS.find((tag) => tag.color === color);
}
